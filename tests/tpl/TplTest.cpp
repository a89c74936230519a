// Texture palette files: the writer's layout, checked reading, binding in place, PNG conversion and
// the korvo-tool paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/base/Endian.h"
#include "platform/gx/TexCodec.h"
#include "platform/host/Png.h"
#include "platform/tpl/TPL.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/RgbaPrint.h"
#include "tools/writers/TplWriter.h"

using namespace gxtex;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/korvo-tpl-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string at(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::vector<Rgba> Pattern(uint32_t w, uint32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Rgba> px(w * h);
    for (auto& c : px) {
        uint32_t v = rng();
        c = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    return px;
}

const uint8_t* Bytes(const std::vector<Rgba>& px) { return reinterpret_cast<const uint8_t*>(px.data()); }

// A file of one 4 x 4 RGB565 image and one 8 x 8 C4 image with a 2-entry IA8 palette.
std::vector<uint8_t> SmallFile() {
    std::vector<TplWriterImage> images(2);
    images[0].width = images[0].height = 4;
    images[0].format = kRGB565;
    images[0].data.assign(32, 0x11);
    images[0].wrapS = 1;
    images[0].wrapT = 2;
    images[1].width = images[1].height = 8;
    images[1].format = kC4;
    images[1].data.assign(32, 0x01);
    images[1].hasPalette = true;
    images[1].paletteFormat = kTlutIA8;
    images[1].palette = {0xFF, 0x80, 0x00, 0x40};
    return TplWrite(images);
}

std::string ParseError(const std::vector<uint8_t>& file) {
    std::vector<TplImageInfo> images;
    std::string error;
    if (TplParse(file.data(), file.size(), &images, &error)) return "";
    return error;
}

}  // namespace

TEST(TplFile, WriterLayout) {
    auto f = SmallFile();
    // Header, table of two entries at 12, image headers at 28 and 64, the palette header at 100, data
    // blocks on 32-byte boundaries from 128.
    ASSERT_GE(f.size(), 224u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[0]), 0x0020AF30u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[4]), 2u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[8]), 12u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[12]), 28u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[16]), 0u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[20]), 64u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[24]), 100u);
    // Image 0: height, width, format, data offset, wraps, filters, LOD bias, edge LOD, min and max LOD.
    EXPECT_EQ(LoadBig<uint16_t>(&f[28]), 4u);
    EXPECT_EQ(LoadBig<uint16_t>(&f[30]), 4u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[32]), 4u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[36]), 128u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[40]), 1u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[44]), 2u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[48]), 1u);
    EXPECT_EQ(LoadBig<float>(&f[56]), 0.0f);
    EXPECT_EQ(f[62], 0);  // max LOD of a single level
    EXPECT_EQ(f[128], 0x11);
    // Image 1 and its palette header: entry count, unpacked + pad, format, data offset.
    EXPECT_EQ(LoadBig<uint32_t>(&f[64 + 4]), uint32_t(kC4));
    EXPECT_EQ(LoadBig<uint32_t>(&f[64 + 8]), 160u);
    EXPECT_EQ(LoadBig<uint16_t>(&f[100]), 2u);
    EXPECT_EQ(LoadBig<uint32_t>(&f[104]), uint32_t(kTlutIA8));
    EXPECT_EQ(LoadBig<uint32_t>(&f[108]), 192u);
    EXPECT_EQ(f[192], 0xFF);
    EXPECT_EQ(f[195], 0x40);

    std::vector<TplImageInfo> images;
    std::string error;
    ASSERT_TRUE(TplParse(f.data(), f.size(), &images, &error)) << error;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].width, 8u);
    EXPECT_EQ(images[1].paletteEntries, 2u);
    EXPECT_EQ(images[1].paletteOffset, 192u);
}

TEST(TplFile, MalformedFilesAreRefused) {
    const auto good = SmallFile();
    struct {
        const char* what;
        size_t offset;  // where to store `value` (big-endian, `bytes` wide); SIZE_MAX truncates instead
        uint32_t value;
        int bytes;
        const char* message;
        void (*patch)(std::vector<uint8_t>&) = nullptr;
    } cases[] = {
        {"bad magic", 0, 0x0020AF31, 4, "bad magic"},
        {"image count too large", 4, 0xFFFFFFFF, 4, "image count 4294967295"},
        {"image count one too many", 4, 27, 4, "image count 27"},  // 12 + 27 * 8 > 224
        {"table past the end", 8, 0x10000, 4, "image table offset"},
        {"table inside the header", 8, 4, 4, "image table offset"},
        {"image header past the end", 20, 220, 4, "image 1: header offset"},
        {"no image header", 12, 0, 4, "image 0: header offset"},
        {"zero width", 30, 0, 2, "size 0 x 4"},
        {"too wide", 30, 2048, 2, "size 2048 x 4"},
        {"unknown format", 32, 7, 4, "unknown texture format 0x7"},
        {"data past the end", 36, 200, 4, "run past the end"},
        {"levels past the end", 62, 3, 1, "4 level(s)"},  // 4 levels of 32 bytes from 128
        {"bad wrap", 40, 3, 4, "unknown wrap mode"},
        {"palette header past the end", 24, 0xFFFFFFF0, 4, "palette header offset"},
        {"palette past the end", 108, 222, 4, "palette of 2 entries"},
        {"palette too long", 100, 0xFFFF, 2, "palette entry count 65535"},
        {"unknown palette format", 104, 3, 4, "unknown palette format"},
        {"indexed image without palette", 24, 0, 4, "without a palette"},
        // A second palette header (for image 0) at 106, inside the first one at 100; both parse.
        {"overlapping headers", 16, 106, 4, "overlaps",
         [](std::vector<uint8_t>& f) {
             const uint8_t copy[12] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0};
             std::memcpy(&f[106], copy, sizeof copy);
         }},
        {"short file", SIZE_MAX, 8, 0, "shorter than the 12-byte header"},
        {"truncated palette", SIZE_MAX, 194, 0, "palette of 2 entries"},
    };
    for (const auto& c : cases) {
        auto f = good;
        if (c.offset == SIZE_MAX) {
            f.resize(c.value);
        } else {
            for (int i = 0; i < c.bytes; ++i) f[c.offset + i] = uint8_t(c.value >> (8 * (c.bytes - 1 - i)));
        }
        if (c.patch) c.patch(f);
        std::string error = ParseError(f);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
    EXPECT_EQ(ParseError(good), "");
}

namespace {
// Below 4 GiB (the executable is not position-independent), as the arenas are.
alignas(32) uint8_t gBindBuffer[512];
}  // namespace

TEST(TplBind, OffsetsBecomeAddresses) {
    auto f = SmallFile();
    ASSERT_LE(f.size(), sizeof gBindBuffer);
    std::memcpy(gBindBuffer, f.data(), f.size());
    auto* pal = reinterpret_cast<TPLPalette*>(gBindBuffer);
    ASSERT_TRUE(TPLBind(pal, uint32_t(f.size())));

    EXPECT_EQ(pal->descriptorArray.get(), reinterpret_cast<TPLDescriptor*>(gBindBuffer + 12));
    TPLDescriptor* d0 = TPLGet(pal, 0);
    TPLDescriptor* d1 = TPLGet(pal, 1);
    ASSERT_NE(d0, nullptr);
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(d0->textureHeader.get(), reinterpret_cast<TPLHeader*>(gBindBuffer + 28));
    EXPECT_EQ(d0->CLUTHeader.get(), nullptr);
    EXPECT_EQ(d0->textureHeader->data.get(), gBindBuffer + 128);
    EXPECT_EQ(d0->textureHeader->width, 4);
    EXPECT_EQ(d1->CLUTHeader->data.get(), gBindBuffer + 192);
    EXPECT_EQ(d1->CLUTHeader->numEntries, 2);
    EXPECT_EQ(d1->textureHeader->data.get(), gBindBuffer + 160);

    // Binding again changes nothing.
    std::vector<uint8_t> bound(gBindBuffer, gBindBuffer + f.size());
    EXPECT_TRUE(TPLBind(pal, uint32_t(f.size())));
    EXPECT_EQ(std::vector<uint8_t>(gBindBuffer, gBindBuffer + f.size()), bound);

    DiagCapture diag;
    EXPECT_EQ(TPLGet(pal, 2), nullptr);
    EXPECT_TRUE(diag.contains("image 2 requested from a file of 2"));
}

TEST(TplBind, SharedHeaderIsBoundOnce) {
    // Three table entries, the third pointing at image 0's header again.
    std::vector<TplWriterImage> images(3);
    for (auto& img : images) {
        img.width = img.height = 4;
        img.format = kI8;
        img.data.assign(32, 0x22);
    }
    auto f = TplWrite(images);
    StoreBig<uint32_t>(&f[12 + 16], LoadBig<uint32_t>(&f[12]));
    ASSERT_LE(f.size(), sizeof gBindBuffer);
    std::memcpy(gBindBuffer, f.data(), f.size());
    auto* pal = reinterpret_cast<TPLPalette*>(gBindBuffer);
    ASSERT_TRUE(TPLBind(pal, uint32_t(f.size())));
    EXPECT_EQ(TPLGet(pal, 2)->textureHeader.get(), TPLGet(pal, 0)->textureHeader.get());
    uint32_t header0 = LoadBig<uint32_t>(&f[12]);
    EXPECT_EQ(TPLGet(pal, 0)->textureHeader->data.get(), gBindBuffer + LoadBig<uint32_t>(&f[header0 + 8]));
}

TEST(TplBind, BadFileIsRefusedAndLeftUnchanged) {
    auto f = SmallFile();
    StoreBig<uint32_t>(&f[4], 1000);
    std::memcpy(gBindBuffer, f.data(), f.size());
    DiagCapture diag;
    EXPECT_FALSE(TPLBind(reinterpret_cast<TPLPalette*>(gBindBuffer), uint32_t(f.size())));
    EXPECT_TRUE(diag.contains("TPL: file refused: image count 1000"));
    EXPECT_EQ(std::vector<uint8_t>(gBindBuffer, gBindBuffer + f.size()), f);
}

// A file whose table word holds an address inside it looks bound; it is taken as bound only when every
// address of its records lies inside it and the records fit, else it is refused and left unchanged.
TEST(TplBind, FileThatOnlyLooksBoundIsChecked) {
    const auto f = SmallFile();
    const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gBindBuffer));
    const uint32_t header0 = LoadBig<uint32_t>(&f[12]);
    const uint32_t clut1 = LoadBig<uint32_t>(&f[24]);
    struct Case {
        const char* what;
        bool bindFirst;  // spoil a properly bound file, or the unbound one
        uint32_t at;     // the word spoiled
        uint32_t value;
    } cases[] = {
        {"unbound records behind a bound table word", false, 8, base + 12},
        {"a header address outside the file", true, 12, base + 0x100000},
        {"texel data address below the file", true, header0 + 8, 0x63},
        {"palette data running past the end", true, clut1 + 8, base + uint32_t(f.size()) - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(gBindBuffer, f.data(), f.size());
        if (c.bindFirst) {
            ASSERT_TRUE(TPLBind(reinterpret_cast<TPLPalette*>(gBindBuffer), uint32_t(f.size())));
        }
        StoreBig<uint32_t>(gBindBuffer + c.at, c.value);
        const std::vector<uint8_t> before(gBindBuffer, gBindBuffer + f.size());
        DiagCapture diag;
        EXPECT_FALSE(TPLBind(reinterpret_cast<TPLPalette*>(gBindBuffer), uint32_t(f.size())));
        EXPECT_TRUE(diag.contains("records are not bound"));
        EXPECT_EQ(std::vector<uint8_t>(gBindBuffer, gBindBuffer + f.size()), before);
    }
}

TEST(TplPng, BuildThenExportRoundTrip) {
    TempDir dir;
    const uint32_t w = 13, h = 7;  // partial tiles in every format
    auto rgba = Pattern(w, h, 7);
    // A picture of five colours for the indexed formats.
    std::vector<Rgba> few(w * h);
    const Rgba five[5] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {255, 255, 255, 0}, {16, 32, 48, 255}};
    for (size_t i = 0; i < few.size(); ++i) few[i] = five[(i * 7) % 5];
    std::string error;
    ASSERT_TRUE(PngWriteRgba(dir.at("rgba.png"), Bytes(rgba), w, h, &error)) << error;
    ASSERT_TRUE(PngWriteRgba(dir.at("few.png"), Bytes(few), w, h, &error)) << error;

    struct {
        std::string png;
        uint32_t format, paletteFormat;
    } inputs[] = {
        {"rgba.png", kRGBA8, kTlutRGB5A3}, {"few.png", kC4, kTlutRGB5A3}, {"few.png", kC8, kTlutIA8},
        {"few.png", kC14X2, kTlutRGB565},  {"rgba.png", kIA4, 0},          {"rgba.png", kCMPR, 0},
    };
    std::vector<std::string> paths;
    std::vector<uint32_t> formats, paletteFormats;
    for (const auto& in : inputs) {
        paths.push_back(dir.at(in.png));
        formats.push_back(in.format);
        paletteFormats.push_back(in.paletteFormat);
    }
    ASSERT_TRUE(TplBuildFromPngs(dir.at("out.tpl"), paths, formats, paletteFormats, &error)) << error;
    ASSERT_TRUE(TplExportPngs(dir.at("out.tpl"), dir.at("png"), &error)) << error;

    // Every image as the sampler reads it, worked out per format from the source pixels.
    for (size_t i = 0; i < std::size(inputs); ++i) {
        PngImage png;
        ASSERT_TRUE(PngRead(dir.at("png/" + std::to_string(i) + ".png"), &png, &error)) << error;
        ASSERT_EQ(png.width, w);
        ASSERT_EQ(png.height, h);
        const auto& src = inputs[i].png == "rgba.png" ? rgba : few;
        for (size_t k = 0; k < src.size(); ++k) {
            Rgba got{png.rgba[4 * k], png.rgba[4 * k + 1], png.rgba[4 * k + 2], png.rgba[4 * k + 3]};
            Rgba c = src[k];
            switch (inputs[i].format) {
                case kRGBA8: ASSERT_EQ(got, c) << k; break;
                case kC4:
                case kC8:
                case kC14X2: {
                    uint32_t pf = inputs[i].paletteFormat;
                    ASSERT_EQ(got, DecodeTlutEntry(pf, EncodeTlutEntry(pf, c))) << i << " texel " << k;
                    break;
                }
                case kIA4: {
                    uint8_t l = Expand4(Quantize(Luma(c), 15)), a = Expand4(Quantize(c.a, 15));
                    ASSERT_EQ(got, (Rgba{l, l, l, a})) << k;
                    break;
                }
                default:  // CMPR of noise: alpha is all that can be checked exactly
                    ASSERT_EQ(got.a, c.a < 128 ? 0 : 255) << k;
                    break;
            }
        }
    }
    EXPECT_FALSE(fs::exists(dir.at("png/6.png")));
}

TEST(TplPng, TooManyColoursForThePaletteAreRefused) {
    auto px = Pattern(8, 8, 9);
    TplWriterImage img;
    std::string error;
    EXPECT_FALSE(TplMakeImage(Bytes(px), 8, 8, kC4, kTlutRGB5A3, &img, &error));
    EXPECT_NE(error.find("distinct colours in palette format RGB5A3; C4 holds at most 16"), std::string::npos) << error;
    EXPECT_TRUE(TplMakeImage(Bytes(px), 8, 8, kC14X2, kTlutRGB5A3, &img, &error)) << error;
    EXPECT_EQ(img.palette.size(), 2u * 64);
}

TEST(TplPng, PngErrors) {
    TempDir dir;
    std::string error;
    PngImage png;
    EXPECT_FALSE(PngRead(dir.at("missing.png"), &png, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    const uint8_t junk[] = "not a PNG at all";
    EXPECT_FALSE(PngReadMemory(junk, sizeof junk, &png, &error));
    EXPECT_FALSE(error.empty());

    // RGB is written without alpha and reads back opaque.
    const uint8_t rgb[6] = {1, 2, 3, 250, 251, 252};
    ASSERT_TRUE(PngWriteRgb(dir.at("rgb.png"), rgb, 2, 1, &error)) << error;
    ASSERT_TRUE(PngRead(dir.at("rgb.png"), &png, &error)) << error;
    EXPECT_EQ(png.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 250, 251, 252, 255}));
}

TEST(TplTool, CommandLine) {
    const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    if (!fs::exists(tool)) GTEST_SKIP() << "korvo-tool is not built";
    TempDir dir;
    auto run = [&](const std::string& args, std::string* output) {
        std::string cmd = tool + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512];
        output->clear();
        while (size_t n = fread(buf, 1, sizeof buf, p)) output->append(buf, n);
        int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out, error;
    std::vector<Rgba> px(9 * 3, Rgba{10, 20, 30, 255});
    px[4] = {200, 100, 50, 255};
    ASSERT_TRUE(PngWriteRgba(dir.at("a.png"), Bytes(px), 9, 3, &error)) << error;

    EXPECT_EQ(run("--help", &out), 0);
    EXPECT_NE(out.find("tpl"), std::string::npos);
    EXPECT_EQ(run("tpl build --help", &out), 0);
    EXPECT_NE(out.find("--palette-format"), std::string::npos);

    // Per-image formats: the second image as C4 with an IA8 palette.
    ASSERT_EQ(run("tpl build -f RGB565 " + dir.at("x.tpl") + " " + dir.at("a.png") + " " + dir.at("a.png:c4:ia8"), &out), 0)
        << out;
    std::ifstream in(dir.at("x.tpl"), std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TplImageInfo> images;
    ASSERT_TRUE(TplParse(file.data(), file.size(), &images, &error)) << error;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].format, uint32_t(kRGB565));
    EXPECT_EQ(images[1].format, uint32_t(kC4));
    EXPECT_EQ(images[1].paletteFormat, uint32_t(kTlutIA8));
    EXPECT_EQ(images[1].paletteEntries, 2u);

    EXPECT_EQ(run("tpl topng " + dir.at("x.tpl") + " " + dir.at("out"), &out), 0) << out;
    EXPECT_TRUE(fs::exists(dir.at("out/1.png")));

    // A bad file: a clear message and a non-zero exit.
    file[3] = 0x31;
    std::ofstream(dir.at("bad.tpl"), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    EXPECT_NE(run("tpl topng " + dir.at("bad.tpl") + " " + dir.at("out2"), &out), 0);
    EXPECT_NE(out.find("bad magic 0x20AF31"), std::string::npos) << out;
    EXPECT_NE(run("tpl build -f XYZ " + dir.at("y.tpl") + " " + dir.at("a.png"), &out), 0);
    EXPECT_NE(out.find("unknown texture format 'XYZ'"), std::string::npos) << out;
    EXPECT_NE(run("tpl build " + dir.at("y.tpl") + " " + dir.at("missing.png"), &out), 0);
    EXPECT_NE(out.find("missing.png"), std::string::npos) << out;
}
