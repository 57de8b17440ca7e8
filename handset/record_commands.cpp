// Recording the screen as an animated picture while the handset runs.
#include <string>

#include "handset/handlers.h"
#include "handset/screen_recorder.h"

namespace handset {

// The recording lives in the console session, so a command without a session is refused, and a
// second start is refused until recordStopCommand has emptied session->recorder. The current
// screen and the machine's uptime are passed to ScreenRecorder::start, and later times come from
// that same clock.
Outcome recordStartCommand(CommandContext& context, CommandArguments arguments) {
    if (context.session == nullptr) {
        return Outcome::error("record: only a console can record");
    }
    if (context.session->recorder) {
        return Outcome::error("record: already recording to " + context.session->recorder->file().string());
    }
    auto recorder =
        ScreenRecorder::start(arguments[0].text, context.machine.screenImage(), context.machine.uptimeMs());
    if (!recorder) {
        return Outcome::error("record: " + recorder.error());
    }
    // Stored only after a successful start, so a failed one leaves the session free to try again.
    context.session->recorder = std::move(*recorder);
    context.out << "recording " << arguments[0].text << '\n';
    return Outcome::done();
}

Outcome recordStopCommand(CommandContext& context, CommandArguments) {
    if (context.session == nullptr || !context.session->recorder) {
        return Outcome::error("record: no recording under way");
    }
    // Ownership leaves the session before anything can fail: even when finish reports an error,
    // the session holds no recorder and a new recording can start.
    std::unique_ptr<ScreenRecorder> recorder = std::move(context.session->recorder);
    // The screen as it stands now is handed over before finish closes the recording, and the count
    // is read after it.
    recorder->capture(context.machine.screenImage(), context.machine.uptimeMs());
    const std::size_t frames = recorder->frames();
    platform::Status written = recorder->finish(context.machine.uptimeMs());
    if (!written) {
        return Outcome::error("record: " + written.error());
    }
    context.out << "recorded " << recorder->file().string() << ' ' << frames
                << (frames == 1 ? " frame" : " frames") << '\n';
    return Outcome::done();
}

} // namespace handset
