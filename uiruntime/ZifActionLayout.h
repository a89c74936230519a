// The operand layouts of the action byte code, shared by the link-time pass over the streams, the
// container check and the interpreter.
//
// An opcode of 0x80 or above that has operands is followed by padding up to the next 4-byte boundary,
// then its operand words (big-endian). Every other opcode is one byte. Opcode 0 ends a stream.
#pragma once

#include <cstdint>

enum ZifOperandForm : uint8_t {
    kZifOperandNone = 0,
    kZifOperandPlain,     // words the pass leaves alone
    kZifOperandStrings,   // every word a string reference (0: none)
    kZifOperandOffset,    // one reference word (0: none)
    kZifOperandRegister,  // a register index, 0 to 3
    kZifOperandEntries,   // entry count, entry array reference (Push, ConstantPool)
    kZifOperandBranch,    // a signed byte offset from the end of the instruction
    kZifOperandFunction,  // a DefineFunction record; the body follows it
};

struct ZifOperandLayout {
    ZifOperandForm form;
    uint8_t words;
};

// The layout of an opcode; {kZifOperandNone, 0} for one without operands.
constexpr ZifOperandLayout ZifOperandLayoutOf(uint8_t opcode) {
    switch (opcode) {
        case 0x81: return {kZifOperandPlain, 1};     // GotoFrame
        case 0x83: return {kZifOperandStrings, 2};   // GetURL: URL, target
        case 0x87: return {kZifOperandRegister, 1};  // StoreRegister
        case 0x88: return {kZifOperandEntries, 2};   // ConstantPool
        case 0x8B: return {kZifOperandStrings, 1};   // SetTarget
        case 0x8C: return {kZifOperandStrings, 1};   // GoToLabel
        case 0x94: return {kZifOperandOffset, 1};    // With
        case 0x96: return {kZifOperandEntries, 2};   // Push
        case 0x99: return {kZifOperandBranch, 1};    // Jump
        case 0x9B: return {kZifOperandFunction, 6};  // DefineFunction
        case 0x9D: return {kZifOperandBranch, 1};    // If
        case 0x9F: return {kZifOperandPlain, 1};     // GotoFrame2
        default: return {kZifOperandNone, 0};
    }
}

// The offset of an opcode's operands from the start of its stream's 4-aligned base: the byte after the
// opcode, rounded up to 4.
constexpr uint32_t ZifOperandStart(uint32_t opcodeOffset) { return (opcodeOffset + 1 + 3) & ~3u; }
