// The display.
#include "handset/arguments.h"
#include "handset/handlers.h"

namespace handset {

// Takes 0, 90 or 270 degrees: 270 is the upper limit for parsing, and the second test turns away
// values in between, such as 180. The new angle is printed only after the machine reports success.
Outcome rotateCommand(CommandContext& context, CommandArguments arguments) {
    auto degrees = numberArgument(arguments[0], "DEGREES", 270);
    if (!degrees) {
        return Outcome::error(degrees.error());
    }
    if (*degrees != 0 && *degrees != 90 && *degrees != 270) {
        return Outcome::error("DEGREES is 0, 90 or 270");
    }
    platform::Status turned = context.machine.rotate(static_cast<int>(*degrees));
    if (!turned) {
        return Outcome::error(turned.error());
    }
    context.out << "rotated " << *degrees << '\n';
    return Outcome::done();
}

} // namespace handset
