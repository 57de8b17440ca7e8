// A send with a time-out between two threads: the answer when it comes in time, ERROR_TIMEOUT and
// no late delivery when it does not, the early end for a receiver that stopped serving messages,
// and whether the sender serves what is sent to it meanwhile.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_program.h"

namespace {

using testing_support::g_trace;
using testing_support::trace;

// Sends one message with SendMessageTimeout between two threads and compares the trace, with its
// times in milliseconds after the @, with the expected one. The program's first thread creates the
// receiver's window, starts senderThread, sleeps for the given time and then serves messages. The
// sender creates its own window, sleeps, sends once, records the result and then serves messages
// too. The running case and both window handles are globals, and g_receiver has to be set before
// the sender's thread starts.
const UINT MSG_ASK = WM_USER + 1;
const UINT MSG_ASK_BACK = WM_USER + 2;
const UINT MSG_NESTED = WM_USER + 3;

// The time-out counts from the moment of sending: sent at 10 with 500 to wait, the send gives up
// at 510.
struct SendCase {
    const char* name;
    DWORD receiverBusyMs; // the receiver's thread sleeps this long before it serves messages
    DWORD sendAtMs;       // when the sender sends
    UINT message;
    UINT flags;
    UINT timeoutMs;
    std::vector<std::string> expected;
};

// GoogleTest finds this function through the type's namespace and prints the name in place of the
// structure's raw bytes.
void PrintTo(const SendCase& sendCase, std::ostream* out) {
    *out << sendCase.name;
}

// Shared with the programs of the running case.
const SendCase* g_case = nullptr;
// Set by the receiver's thread before it creates the sender's thread.
HWND g_receiver = nullptr;
// Set by the sender's thread before it sends, so the receiver can send back to it while handling
// MSG_ASK_BACK.
HWND g_sender = nullptr;

// Runs on the receiver's thread. The answers 42 and 43 differ so that the trace shows which
// message was answered.
LRESULT receiverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case MSG_ASK:
        trace("handled");
        return 42;
    case MSG_ASK_BACK:
        // SendMessage has no time-out, so this waits until the sender's thread serves messages.
        // The line is traced after the answer is back, which is why "nested" always precedes
        // "nested answer 7".
        trace("nested answer " + std::to_string(SendMessage(g_sender, MSG_NESTED, 0, 0)));
        return 43;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

LRESULT senderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_NESTED) {
        trace("nested");
        return 7;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The window belongs to the thread that calls this, and messages sent from other threads are
// handled on that thread.
HWND createWindowOf(const char16_t* className, WNDPROC procedure) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    RegisterClass(&windowClass);
    return CreateWindowEx(0, className, nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Sent messages are handled inside GetMessage while it waits, without being returned by it.
// Nothing here posts WM_QUIT, so the loop lasts as long as the test runs the program.
void serveMessages() {
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
}

DWORD senderThread(LPVOID) {
    g_sender = createWindowOf(u"Sender", senderProcedure);
    Sleep(g_case->sendAtMs);
    // Starts at zero so that a send that fails traces "answer 0".
    DWORD_PTR answer = 0;
    // A successful call need not reset the last error, so it is cleared first for "error 0" to
    // mean something.
    SetLastError(0);
    LRESULT sent =
        SendMessageTimeout(g_receiver, g_case->message, 0, 0, g_case->flags, g_case->timeoutMs, &answer);
    trace("sent " + std::to_string(sent) + " answer " + std::to_string(answer) + " error " +
          std::to_string(GetLastError()));
    // Needed after the send as well: in the SMTO_BLOCK case the receiver's nested message is still
    // waiting and is answered only here, at 1010.
    serveMessages();
    return 0;
}

class SendTimeoutTest : public testing_support::TestProgramFixture,
                        public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTimeoutTest, TheSenderGetsTheAnswerOrGivesUpAtTheRightMoment) {
    // Must be set before the program starts, since both threads read their times from it.
    g_case = &GetParam();
    ASSERT_TRUE(start([](LPCWSTR) {
                    g_receiver = createWindowOf(u"Receiver", receiverProcedure);
                    MSG peeked;
                    // Looking at the queue counts as serving messages, here at time 0. The five
                    // seconds after which a receiver counts as hung run from this call, so the
                    // wait begun at 1000 ends at 5000.
                    PeekMessage(&peeked, nullptr, 0, 0, PM_NOREMOVE);
                    CreateThread(nullptr, 0, senderThread, nullptr, 0, nullptr);
                    // A thread in Sleep serves no sent messages, which makes the receiver busy for
                    // the sender.
                    Sleep(g_case->receiverBusyMs);
                    trace("receiver serves");
                    serveMessages();
                    return 0;
                }).ok());
    // Covers the latest expected event, the receiver serving at 20000, and leaves time for a
    // message wrongly delivered after that to show up.
    machine->runFor(30000);
    EXPECT_EQ(g_trace, GetParam().expected);
}

// The error 1460 is ERROR_TIMEOUT, given both when the time runs out and when the receiver is
// found hung. The end tells them apart: 1000 + 10000 = 11000 for the full wait, 5000 for a
// receiver that hangs meanwhile, and at once for a send at 6000, when the five seconds are already
// over.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendTimeoutTest,
    ::testing::Values(SendCase{"AnsweredAtOnce",
                               0,
                               10,
                               MSG_ASK,
                               SMTO_NORMAL,
                               1000,
                               {"receiver serves @0", "handled @10", "sent 1 answer 42 error 0 @10"}},
                      SendCase{"AnsweredLateButInTime",
                               300,
                               10,
                               MSG_ASK,
                               SMTO_NORMAL,
                               1000,
                               {"receiver serves @300", "handled @300", "sent 1 answer 42 error 0 @300"}},
                      // The message is taken back: the receiver never sees it, though it serves later.
                      SendCase{"TimedOutAndNeverDelivered",
                               3000,
                               10,
                               MSG_ASK,
                               SMTO_NORMAL,
                               500,
                               {"sent 0 answer 0 error 1460 @510", "receiver serves @3000"}},
                      // Waiting in GetMessage for ten seconds is not hanging.
                      SendCase{"AnIdleReceiverIsNotHung",
                               0,
                               10000,
                               MSG_ASK,
                               SMTO_ABORTIFHUNG,
                               1000,
                               {"receiver serves @0", "handled @10000", "sent 1 answer 42 error 0 @10000"}},
                      SendCase{"AHungReceiverFailsAtOnce",
                               20000,
                               6000,
                               MSG_ASK,
                               SMTO_ABORTIFHUNG,
                               1000,
                               {"sent 0 answer 0 error 1460 @6000", "receiver serves @20000"}},
                      // Five seconds after it last served messages, during the wait.
                      SendCase{"AReceiverThatHangsMeanwhileEndsTheWait",
                               20000,
                               1000,
                               MSG_ASK,
                               SMTO_ABORTIFHUNG,
                               10000,
                               {"sent 0 answer 0 error 1460 @5000", "receiver serves @20000"}},
                      SendCase{"WithoutAbortIfHungTheWholeTimeOutIsWaited",
                               20000,
                               1000,
                               MSG_ASK,
                               SMTO_NORMAL,
                               10000,
                               {"sent 0 answer 0 error 1460 @11000", "receiver serves @20000"}},
                      SendCase{"TheSenderServesSendsBackWhileItWaits",
                               0,
                               10,
                               MSG_ASK_BACK,
                               SMTO_NORMAL,
                               1000,
                               {"receiver serves @0", "nested @10", "nested answer 7 @10",
                                "sent 1 answer 43 error 0 @10"}},
                      // The message was taken up before the time ran out, so it is still handled, after the
                      // sender gave up and went back to its messages.
                      SendCase{"ABlockedSenderServesNothingAndTimesOut",
                               0,
                               10,
                               MSG_ASK_BACK,
                               SMTO_BLOCK,
                               1000,
                               {"receiver serves @0", "sent 0 answer 0 error 1460 @1010", "nested @1010",
                                "nested answer 7 @1010"}}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

class SendTimeoutCalls : public testing_support::TestProgramFixture {};

TEST_F(SendTimeoutCalls, AClosedWindowFailsAndTheWindowsOwnThreadCallsDirectly) {
    ASSERT_TRUE(start([] {
                    HWND window = createWindowOf(u"Own", receiverProcedure);
                    DWORD_PTR answer = 0;
                    // The window belongs to the calling thread, so its procedure is called
                    // directly. Neither the time-out of 0 nor SMTO_BLOCK matters then, and 42
                    // comes back at once.
                    LRESULT sent = SendMessageTimeout(window, MSG_ASK, 0, 0, SMTO_BLOCK, 0, &answer);
                    trace("own " + std::to_string(sent) + " answer " + std::to_string(answer));
                    DestroyWindow(window);
                    // The handle is no longer valid, so the call fails immediately with 1400,
                    // ERROR_INVALID_WINDOW_HANDLE, and does not wait the 100 milliseconds: the
                    // trace still says @0.
                    sent = SendMessageTimeout(window, MSG_ASK, 0, 0, SMTO_NORMAL, 100, &answer);
                    trace("closed " + std::to_string(sent) + " error " + std::to_string(GetLastError()));
                }).ok());
    machine->runFor(1000);
    std::vector<std::string> expected = {"handled @0", "own 1 answer 42 @0", "closed 0 error 1400 @0"};
    EXPECT_EQ(g_trace, expected);
}

} // namespace
