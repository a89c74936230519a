// korvo-tool coma list FILE: the course material list ('COMA' chunk data) as the game loads it, a line
// per record: index, the eleven floats, lie class and flags in hex. Exit 1 when the loader refuses it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "shot/MaterialTypes.h"
#include "tools/cli/BuildPaths.h"
#include "tools/cli/ComaLoad.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/MaterialListWriter.h"

namespace comaload {

bool Load(const std::vector<uint8_t>& bytes) {
    gcbload::StartUp();
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair alignment(QV::kTagAlignment, 16, &memoryClass);
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size + 1, alignment));
    if (!block) return false;
    auto* record = reinterpret_cast<TStreamData*>(block);
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->data = block + 64;
    record->memoryClass = 1;
    record->chunkId = FourCC("COMA");
    record->dataSize = size;
    if (size) std::memcpy(block + 64, bytes.data(), size);
    const TGD_MaterialInfo* before = materials;
    LoadCourseMaterialsfromStream(record);
    // A list taken is always a new block; a refusal leaves the list as it was.
    return materials != before && numMaterials > 0;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool DefaultList(std::vector<uint8_t>* out, std::string* error) {
    std::vector<MaterialListRecord> records;
    if (!MaterialList_ReadFile(std::string(kKorvoDataDir) + "/materials.txt", &records, error)) return false;
    *out = MaterialList_Bytes(records);
    return true;
}

}  // namespace comaload

namespace {

int RunComa(int argc, char** argv) {
    CLI::App app{"Course material lists ('COMA' chunk data)", "korvo-tool coma"};
    app.require_subcommand(1);
    std::string file;
    CLI::App* list = app.add_subcommand("list", "a line per record: index, eleven floats, lie class, flags");
    list->add_option("FILE", file, "the chunk data (a bare array of 68-byte records)")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);

    std::vector<uint8_t> bytes;
    std::string error;
    if (!comaload::ReadFile(file, &bytes, &error)) {
        std::fprintf(stderr, "korvo-tool coma: %s\n", error.c_str());
        return 1;
    }
    if (!comaload::Load(bytes)) {
        std::fprintf(stderr, "korvo-tool coma: the list was refused\n");
        return 1;
    }
    for (int32_t i = 0; i < MaterialTypes::getNumMaterials(); ++i) {
        const TGD_MaterialInfo* m = MaterialTypes::getMaterial(i);
        const float v[11] = {m->fLiePowerBase.get(),     m->fLiePowerSpread.get(),   m->fLieSpinScale.get(),
                             m->fRestitution.get(),      m->fImpactFriction.get(),   m->fSlopeReduction.get(),
                             m->fSlippingFriction.get(), m->fSideSlopeFactor.get(),  m->fRollingResistance.get(),
                             m->fFirmness.get(),         m->fBaseTilt.get()};
        std::printf("%d", i);
        for (float f : v) std::printf(" %.9g", double(f));
        std::printf(" %u 0x%x\n", m->uiLieID.get(), m->uiFlags.get());
    }
    return 0;
}

const SubcommandRegistration kReg{"coma", "course material lists: coma list FILE", &RunComa};

}  // namespace
