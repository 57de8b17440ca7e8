// The screen seen from the console: screenshots and the colour of a point.
#include <cstdio>
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/png_writer.h"

namespace handset {

namespace {

// The mask keeps the low 24 bits, so the text is exactly six digits and fits the buffer with its
// NUL: 0xFF00FF7F gives 00FF7F.
std::string formatPixel(std::uint32_t pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", pixel & 0xFFFFFFu);
    return text;
}

struct PixelAt {
    int x = 0;
    int y = 0;
    std::uint32_t pixel = 0;
};

platform::Result<PixelAt> pixelAt(CommandContext& context, CommandArguments arguments) {
    platform::ScreenImage image = context.machine.screenImage();
    auto x = numberArgument(arguments[0], "X");
    if (!x) {
        return platform::Error{x.error()};
    }
    auto y = numberArgument(arguments[1], "Y");
    if (!y) {
        return platform::Error{y.error()};
    }
    // Compared as 64-bit numbers before the casts to int, so a huge number cannot wrap into a
    // valid point. On a screen 240 wide, X 239 passes and 240 is refused.
    if (*x >= static_cast<std::uint64_t>(image.width) || *y >= static_cast<std::uint64_t>(image.height)) {
        return platform::Error{"the point " + std::to_string(*x) + "," + std::to_string(*y) +
                               " is outside the screen (" + std::to_string(image.width) + "x" +
                               std::to_string(image.height) + ")"};
    }
    int px = static_cast<int>(*x);
    int py = static_cast<int>(*y);
    // Pixels lie row by row from the top left: the point 3,2 on a screen 240 wide is at 2 * 240 +
    // 3 = 483.
    return PixelAt{px, py, image.pixels[static_cast<std::size_t>(py) * image.width + px]};
}

/// RRGGBB, six hexadecimal digits.
platform::Result<std::uint32_t> colorArgument(const Word& word) {
    const std::string& text = word.text;
    // These checks leave stoul nothing to throw on, and they refuse what it would accept by
    // itself, such as a sign, a 0x prefix or leading blanks.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return platform::Error{"COLOR must be six hexadecimal digits RRGGBB, not " + text};
    }
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

} // namespace

Outcome shotCommand(CommandContext& context, CommandArguments arguments) {
    const std::filesystem::path path = arguments[0].text;
    platform::Status written =
        writeScreenshot(path, context.machine.config().imageDir, context.machine.screenImage());
    if (!written) {
        return Outcome::error(written.error());
    }
    context.out << path.string() << '\n';
    return Outcome::done();
}

Outcome pixelCommand(CommandContext& context, CommandArguments arguments) {
    auto found = pixelAt(context, arguments);
    if (!found) {
        return Outcome::error(found.error());
    }
    context.out << formatPixel(found->pixel) << '\n';
    return Outcome::done();
}

// Bad arguments give an error, and only a colour that differs gives a failed expectation. COLOR is
// the third argument and is checked before the screen is taken; pixelAt reads the first two. Both
// colours pass through formatPixel, so ff8000 is reported as FF8000.
Outcome expectPixelCommand(CommandContext& context, CommandArguments arguments) {
    auto wanted = colorArgument(arguments[2]);
    if (!wanted) {
        return Outcome::error(wanted.error());
    }
    auto found = pixelAt(context, arguments);
    if (!found) {
        return Outcome::error(found.error());
    }
    if (found->pixel != *wanted) {
        return Outcome::expectFailed(formatPixel(*wanted), formatPixel(found->pixel));
    }
    context.out << "ok\n";
    return Outcome::done();
}

} // namespace handset
