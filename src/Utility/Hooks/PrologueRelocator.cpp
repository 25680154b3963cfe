#include "Utility/Hooks/PrologueRelocator.h"

#include <Zydis/Zydis.h>

#include <cstring>

namespace tevra::hooks {
namespace {

// jmp qword [rip+0] followed by the 8-byte destination.
constexpr uint8_t AbsoluteJump[] = {0xFF, 0x25, 0x00, 0x00, 0x00, 0x00};
constexpr size_t AbsoluteJumpLength = sizeof(AbsoluteJump) + 8;
// call qword [rip+2]; jmp over the destination; the 8-byte destination.
constexpr uint8_t AbsoluteCall[] = {0xFF, 0x15, 0x02, 0x00, 0x00, 0x00, 0xEB, 0x08};
constexpr size_t AbsoluteCallLength = sizeof(AbsoluteCall) + 8;
// A short jcc with the opposite condition that skips the absolute jump after it.
constexpr size_t ConditionalJumpLength = 2 + AbsoluteJumpLength;

class Writer {
public:
    Writer(uint8_t* out, size_t capacity) : out(out), capacity(capacity) {}

    bool Put(const void* bytes, size_t count)
    {
        if (count > capacity - length) return false;
        std::memcpy(out + length, bytes, count);
        length += count;
        return true;
    }
    bool PutAddress(uint64_t address) { return Put(&address, sizeof(address)); }
    bool PutAbsoluteJump(uint64_t destination)
    {
        return capacity - length >= AbsoluteJumpLength && Put(AbsoluteJump, sizeof(AbsoluteJump)) &&
               PutAddress(destination);
    }

    size_t Length() const { return length; }
    uint8_t* At(size_t offset) { return out + offset; }

private:
    uint8_t* out;
    size_t capacity;
    size_t length = 0;
};

bool IsPadding(uint8_t byte)
{
    return byte == 0xCC || byte == 0x90;
}

const ZydisDecodedOperand* RipRelativeOperand(const ZydisDecodedInstruction& instruction,
                                              const ZydisDecodedOperand* operands)
{
    for (size_t i = 0; i < instruction.operand_count; ++i) {
        if (operands[i].type == ZYDIS_OPERAND_TYPE_MEMORY && operands[i].mem.base == ZYDIS_REGISTER_RIP) {
            return &operands[i];
        }
    }
    return nullptr;
}

// The condition code (0 to 15) of a jcc in its short or near form; -1 for the conditional branches without one.
int ConditionCode(const ZydisDecodedInstruction& instruction)
{
    if (instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT && instruction.opcode >= 0x70 && instruction.opcode <= 0x7F)
        return instruction.opcode & 0x0F;
    if (instruction.opcode_map == ZYDIS_OPCODE_MAP_0F && instruction.opcode >= 0x80 && instruction.opcode <= 0x8F)
        return instruction.opcode & 0x0F;
    return -1;
}

}  // namespace

RelocationStatus RelocatePrologue(const uint8_t* code, size_t available, uint64_t codeAddress, size_t patchLength,
                                  uint8_t* trampoline, size_t capacity, uint64_t trampolineAddress,
                                  RelocatedPrologue& result)
{
    result = {};
    ZydisDecoder decoder;
    if (ZYAN_FAILED(ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64)))
        return RelocationStatus::Undecodable;

    Writer writer(trampoline, capacity);
    // Branch destinations are checked once the moved length is known.
    uint64_t branchTargets[16];
    size_t branchCount = 0;
    size_t offset = 0;
    bool flowEnds = false;
    while (offset < patchLength && !flowEnds) {
        ZydisDecodedInstruction instruction;
        ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
        if (offset >= available ||
            ZYAN_FAILED(ZydisDecoderDecodeFull(&decoder, code + offset, available - offset, &instruction, operands)))
            return RelocationStatus::Undecodable;
        const uint64_t address = codeAddress + offset;
        const uint8_t* bytes = code + offset;
        const size_t length = instruction.length;
        const ZydisInstructionCategory category = instruction.meta.category;

        if (instruction.raw.imm[0].is_relative) {
            uint64_t target = 0;
            if (ZYAN_FAILED(ZydisCalcAbsoluteAddress(&instruction, &operands[0], address, &target)))
                return RelocationStatus::Undecodable;
            if (branchCount == sizeof(branchTargets) / sizeof(branchTargets[0])) return RelocationStatus::Undecodable;
            branchTargets[branchCount++] = target;
            bool written = false;
            if (instruction.mnemonic == ZYDIS_MNEMONIC_JMP) {
                written = writer.PutAbsoluteJump(target);
                flowEnds = true;
            } else if (instruction.mnemonic == ZYDIS_MNEMONIC_CALL) {
                written = capacity - writer.Length() >= AbsoluteCallLength &&
                          writer.Put(AbsoluteCall, sizeof(AbsoluteCall)) && writer.PutAddress(target);
            } else if (category == ZYDIS_CATEGORY_COND_BR && ConditionCode(instruction) >= 0) {
                const uint8_t skip[] = {static_cast<uint8_t>(0x70 | (ConditionCode(instruction) ^ 1)),
                                        static_cast<uint8_t>(AbsoluteJumpLength)};
                written = capacity - writer.Length() >= ConditionalJumpLength && writer.Put(skip, sizeof(skip)) &&
                          writer.PutAbsoluteJump(target);
            } else {
                return RelocationStatus::UnsupportedBranch;
            }
            if (!written) return RelocationStatus::TrampolineTooLarge;
        } else if (const ZydisDecodedOperand* memory = RipRelativeOperand(instruction, operands)) {
            // Same instruction, displacement re-aimed from the trampoline at the same absolute address.
            uint64_t target = address + length + static_cast<uint64_t>(memory->mem.disp.value);
            int64_t displacement = static_cast<int64_t>(target - (trampolineAddress + writer.Length() + length));
            if (instruction.raw.disp.size != 32 || displacement < INT32_MIN || displacement > INT32_MAX)
                return RelocationStatus::OutOfReach;
            size_t at = writer.Length();
            if (!writer.Put(bytes, length)) return RelocationStatus::TrampolineTooLarge;
            int32_t narrow = static_cast<int32_t>(displacement);
            std::memcpy(writer.At(at + instruction.raw.disp.offset), &narrow, sizeof(narrow));
            flowEnds = category == ZYDIS_CATEGORY_UNCOND_BR;
        } else {
            if (!writer.Put(bytes, length)) return RelocationStatus::TrampolineTooLarge;
            flowEnds = category == ZYDIS_CATEGORY_UNCOND_BR || category == ZYDIS_CATEGORY_RET;
        }
        offset += length;
    }

    if (offset < patchLength) {
        // The function ended early: the patch may only cover padding after it.
        if (available < patchLength) return RelocationStatus::TooShort;
        for (size_t i = offset; i < patchLength; ++i) {
            if (!IsPadding(code[i])) return RelocationStatus::TooShort;
        }
    }
    // Landing inside the moved bytes would run half of the patch; landing on the entry would re-enter the hook.
    const uint64_t patchedEnd = codeAddress + (offset > patchLength ? offset : patchLength);
    for (size_t i = 0; i < branchCount; ++i) {
        if (branchTargets[i] >= codeAddress && branchTargets[i] < patchedEnd) return RelocationStatus::BranchIntoPatch;
    }
    if (!flowEnds && !writer.PutAbsoluteJump(codeAddress + offset)) return RelocationStatus::TrampolineTooLarge;

    result.movedLength = offset;
    result.trampolineLength = writer.Length();
    return RelocationStatus::Relocated;
}

const char* RelocationStatusText(RelocationStatus status)
{
    switch (status) {
    case RelocationStatus::Relocated:
        return "relocated";
    case RelocationStatus::Undecodable:
        return "undecodable instruction";
    case RelocationStatus::TooShort:
        return "function shorter than the patch";
    case RelocationStatus::BranchIntoPatch:
        return "branch into the patched bytes";
    case RelocationStatus::UnsupportedBranch:
        return "branch without an absolute form";
    case RelocationStatus::OutOfReach:
        return "RIP-relative operand out of reach";
    case RelocationStatus::TrampolineTooLarge:
        return "moved code too large";
    }
    return "unknown";
}

}  // namespace tevra::hooks
