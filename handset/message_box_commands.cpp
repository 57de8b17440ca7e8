// Message boxes from the console: the boxes on the screen with their icon and buttons.
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/window_text.h"
#include "platform/host/message_boxes.h"
#include "platform/host/utf.h"

namespace handset {

namespace {

// The text is converted to UTF-8 before it is quoted, because the console's output is a byte
// stream.
std::string quotedText(const std::u16string& text) {
    return platform::quoted(platform::toUtf8(text));
}

} // namespace

// The lambda fills a local through a reference, so this relies on execute having run it by the
// time it returns. The callers then work on a copied list outside execute.
std::vector<platform::user::MessageBoxView> shownMessageBoxes(platform::Machine& machine) {
    std::vector<platform::user::MessageBoxView> boxes;
    machine.execute([&] { boxes = platform::user::messageBoxes(); });
    return boxes;
}

Outcome messageBoxesCommand(CommandContext& context, CommandArguments) {
    const auto boxes = shownMessageBoxes(context.machine);
    for (const auto& box : boxes) {
        context.out << formatWindowHandle(box.window) << ' ' << quotedText(box.title) << ' '
                    << quotedText(box.text) << " icon " << box.icon << " buttons";
        // A box without buttons prints nothing here, and " default" follows "buttons" directly.
        for (const auto& button : box.buttons) {
            context.out << ' ' << quotedText(button);
        }
        context.out << " default " << quotedText(box.defaultButton) << (box.topmost ? " topmost" : "")
                    << '\n';
    }
    // An empty list still gives a line, so a script can tell it from a command that did not run.
    if (boxes.empty()) {
        context.out << "no message boxes\n";
    }
    return Outcome::done();
}

} // namespace handset
