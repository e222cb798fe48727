#pragma once

// A message handed to a thread through its SemaphoreQueue. Senders may derive their
// own kinds; the queue never looks inside and passes ownership to the receiver.
struct ThreadMessage {
    explicit ThreadMessage(int code = 0) : code(code) {}
    virtual ~ThreadMessage() = default;
    int code;
};
