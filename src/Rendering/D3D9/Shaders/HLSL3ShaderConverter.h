#pragma once
// The back half of the converter: writes one shader model 4 HLSL text from the decoded records. The frame
// (constant buffers, statics, samplers, Inputs and Outputs, entry point) is in HLSL3ShaderConverter.cpp, the
// statement of each instruction in HLSL3Instructions.cpp.

#include "Rendering/D3D9/Shaders/ShaderConverter.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tevra {

class HLSL3ShaderConverter : public ShaderConverter {
public:
    bool Convert(const ShaderConvertOptions& options, ConvertedShader& out, std::string& error) override;

private:
    struct ConstantRange {
        int32_t kind;
        uint32_t first;
        uint32_t count;
    };

    // Frame.
    bool MatchInputs(const std::vector<ShaderDeclaration>& previous, std::string& error);
    void BuildRanges();
    void WriteStatics();
    void WriteConstantRegisters();
    void WriteTemporaries();
    bool WriteInputs(const ShaderConvertOptions& options, std::string& error);
    void WriteOutputs();
    void WriteEntryPoint(const ShaderConvertOptions& options);
    void WriteEpilogue(const ShaderConvertOptions& options);
    void Line(const std::string& line);
    const ShaderDeclaration* FindSampler(uint32_t index) const;

    // Instructions.
    void WriteInstruction(const ShaderInstruction& instruction);
    void WriteTexture(const ShaderInstruction& instruction, bool level);
    void WriteFlowControl(const ShaderInstruction& instruction);
    std::string Name(const ShaderOperand& operand, const ShaderOperand* relative);
    std::string Operand(const ShaderOperand& operand, const ShaderOperand* relative, uint32_t componentMask);
    std::string Source(const ShaderInstruction& instruction, int index, uint32_t componentMask = 0xF);
    std::string Result(const ShaderInstruction& instruction, const std::string& expression) const;
    const ConstantRange* FindRange(int32_t kind, uint32_t index) const;

    std::map<uint32_t, std::string> inputNames;  // (register number << 16) | kind -> member of Inputs
    std::set<std::string> integerMembers;        // members typed uint4 or int4, read as float4
    std::vector<ConstantRange> ranges;
    std::vector<ShaderDeclaration> samplers;
    std::vector<std::string> memberNames;  // Inputs member of each input declaration, empty for none
    std::vector<std::string> blockEnds;    // what each open block writes before its closing brace
    std::string text;
    int level = 0;
    bool faceWritten = false;
    bool positionWritten = false;
};

}  // namespace tevra
