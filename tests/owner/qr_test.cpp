/*
 * Checks that makeQR turns text into a bitmap a real scanner reads back, that the bitmap is built
 * from equal squares of two colours, and that text too long for a QR code gives no image. The
 * round-trip test writes each image as a PGM file in the test environment's root. It then runs
 * zbarimg on that file through the process runner and compares its output with the text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "owner/qr_image.h"
#include "support/test_env.h"
#include "sys/process.h"

namespace velbrin::owner {
namespace {

// Pixel side of one module; the layout test walks the image in steps of this size, and writePgm
// sizes its margin from it.
constexpr int kModule = 12;

// Writes the bitmap as a binary PGM with a wide white margin, the quiet zone
// a scanner expects around a code on screen.
void writePgm(const sys::Bitmap& image, const std::filesystem::path& path) {
    // Four modules is 48 pixels on each side, so a 300-pixel image becomes a 396-pixel square
    // file.
    const int margin = 4 * kModule;
    const int w = image.width + 2 * margin, h = image.height + 2 * margin;
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int ix = x - margin, iy = y - margin;
            const bool inside = ix >= 0 && iy >= 0 && ix < image.width && iy < image.height;
            // Only the exact value 0xFF000000 is written dark (0); any other pixel and every
            // margin pixel becomes 255.
            out.put(static_cast<char>(inside && image.at(ix, iy) == 0xFF000000u ? 0 : 255));
        }
    }
}

TEST(QRCode, DecodesBackToTheText) {
    testing::TestEnv te;
    sys::PosixProcessRunner runner;
    const std::string texts[] = {
        "https://velbrin.example/b/ABCD2345",
        "https://velbrin.example/managed/H7QXK0GY2M?step=account&lang=zh-CN",
        std::string(300, 'x') + "-end",
    };
    for (const auto& text : texts) {
        auto image = makeQR(text);
        ASSERT_TRUE(image) << text;
        // The same file is overwritten for each text, so each zbarimg run reads only the current
        // code.
        const auto file = te.root() / "qr.pgm";
        writePgm(*image, file);
        auto decoded =
            runner.run("/usr/bin/zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", file.string()});
        ASSERT_TRUE(decoded) << "zbarimg found no code for " << text;
        // zbarimg ends each decoded symbol with a newline.
        EXPECT_EQ(*decoded, text + "\n");
    }
}

TEST(QRCode, ModulesAreTwelvePixelSquaresOfPureBlackAndWhite) {
    auto image = makeQR("https://velbrin.example/b/ABCD2345");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, image->height);
    ASSERT_EQ(image->width % kModule, 0);
    const int modules = image->width / kModule;
    // QR codes are 21 + 4(v−1) modules wide, and the one-module border adds 2; for example a
    // 25-module code gives 27 modules, which is 324 pixels.
    EXPECT_EQ((modules - 2 - 21) % 4, 0) << "a QR size plus a one-module border";
    for (int my = 0; my < modules; ++my) {
        for (int mx = 0; mx < modules; ++mx) {
            // The top-left pixel of each module sets the colour that all 144 of its pixels must
            // match.
            const auto colour = image->at(mx * kModule, my * kModule);
            ASSERT_TRUE(colour == 0xFF000000u || colour == 0xFFFFFFFFu);
            for (int y = 0; y < kModule; ++y) {
                for (int x = 0; x < kModule; ++x) {
                    ASSERT_EQ(image->at(mx * kModule + x, my * kModule + y), colour) << mx << "," << my;
                }
            }
        }
    }
    // The border is light, the finder pattern's corner dark.
    EXPECT_EQ(image->at(0, 0), 0xFFFFFFFFu);
    // (kModule, kModule) is the first pixel inside the one-module border.
    EXPECT_EQ(image->at(kModule, kModule), 0xFF000000u);
}

TEST(QRCode, TextTooLongForAnyCodeGivesNoImage) {
    // 3000 bytes is more than the largest QR code holds in byte mode, even at the lowest error
    // correction.
    EXPECT_EQ(makeQR(std::string(3000, 'x')), std::nullopt);
}

}  // namespace
}  // namespace velbrin::owner
