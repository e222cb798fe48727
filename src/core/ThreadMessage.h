#pragma once

// A message handed to a thread through its SemaphoreQueue. Senders may derive their
// own kinds; the queue never looks inside and passes ownership to the receiver.
struct ThreadMessage {
    explicit ThreadMessage(int messageCode = 0) : code(messageCode) {}
    virtual ~ThreadMessage() = default;
    int code;
};
