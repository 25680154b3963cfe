#pragma once
// The front half of the converter: decodes a walked token stream into instructions, declarations and constant
// definitions, and keeps the register bookkeeping the text writer needs. One object serves one conversion.

#include "Rendering/D3D9/Shaders/ConvertShader.h"
#include "Rendering/D3D9/Shaders/ShaderRecords.h"
#include "Rendering/D3D9/Shaders/ShaderTokenWalker.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tevra {

class ShaderConverter {
public:
    virtual ~ShaderConverter() = default;

    // Walks and decodes the stream; false with a reason for a malformed or untranslatable one.
    bool Decode(std::span<const std::byte> tokens, std::string& error);

    // The base class writes no text and reports indirect addressing, so that nothing relies on it by mistake.
    virtual bool Convert(const ShaderConvertOptions& options, ConvertedShader& out, std::string& error);
    bool HasIndirectAddressing() const { return indirectAddressing; }

    const std::vector<ShaderConstantDefinition>& Constants() const { return constants; }
    const std::vector<ShaderDeclaration>& Inputs() const { return inputs; }
    const std::vector<ShaderDeclaration>& Outputs() const { return outputs; }
    const std::vector<ShaderInstruction>& Instructions() const { return instructions; }
    uint32_t ShaderType() const { return shaderType; }
    int32_t HighestTemp() const { return highestTemp; }
    int32_t HighestFloat() const { return highestFloat; }
    int32_t HighestBool() const { return highestBool; }
    int32_t HighestInt() const { return highestInt; }
    int32_t HighestAddress() const { return highestAddress; }

protected:
    std::vector<ShaderConstantDefinition> constants;
    std::vector<ShaderDeclaration> inputs;
    std::vector<ShaderDeclaration> outputs;
    std::vector<ShaderInstruction> instructions;
    uint32_t shaderType = 0;  // 0 vertex, 1 pixel
    int32_t highestTemp = -1, highestFloat = -1, highestBool = -1, highestInt = -1, highestAddress = -1;
    bool indirectAddressing = false;
    bool splitConstants = false;
    uint32_t major = 0, minor = 0;

private:
    bool DecodeInstruction(const WalkedShaderTokens& walked, const ShaderTokenInstruction& at, std::string& error);
    void DecodeRegister(uint32_t token, ShaderOperand& operand);
    void DecodeDestination(uint32_t token, const uint32_t* relativeToken, ShaderOperand& operand,
                           ShaderOperand& relative);
    void DecodeSource(uint32_t token, const uint32_t* relativeToken, ShaderOperand& operand, ShaderOperand& relative);
    void CountConstant(const ShaderOperand& operand);
    void AddOutput(const ShaderOperand& operand, int32_t usage);
    void AddInput(int32_t kind, uint32_t packed, uint32_t registerNumber, int32_t usage);
    bool HasDefinition(int32_t kind, uint32_t index) const;
    bool IsPixel() const { return shaderType == 1; }
};

}  // namespace tevra
