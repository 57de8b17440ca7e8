// The work of the thread that owns a running machine, in the order it was handed in: console lines
// from standard input and from the web page take turns here, so each runs exactly as it would
// alone and in the order the lines came.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace handset::web {

class MachineQueue {
  public:
    /// Hands work to the owner thread; false (and the work dropped) once the queue is closed.
    bool push(std::function<void()> work);
    /// Hands a console line of standard input to the owner thread.
    bool pushLine(std::string line);
    /// Runs the work as it comes, on the calling thread, until the queue is closed and empty.
    void run();
    /// Runs the work as it comes until a line of standard input is next, and returns it; nothing
    /// once the queue is closed and everything handed in before has run.
    std::optional<std::string> nextLine();
    /// Ends run() and nextLine() once the work already handed in has run.
    void close();

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Work and lines in the order they came; an item without work is the line beside it.
    struct Item {
        std::function<void()> work;
        std::string line;
    };
    std::deque<Item> m_items;
    bool m_closed = false;
};

} // namespace handset::web
