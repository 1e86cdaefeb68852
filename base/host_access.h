// Module-side conveniences over the host_* wrappers: the owning task, numbered messages with
// typed arguments, and the standard memory-failure ending.
//
// Uses only services reached through the service root (qor/host_calls.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "qor/host_calls.h"

namespace zep {

// The task that owns the running procedure: the root's owning-task pointer when set, else the
// task the current task designates, where the value 1 means the current task itself.
QorTask* owning_task();

// The owning task's handle (what macro scopes, callbacks and the parser take).
QorTaskHandle* owning_task_handle();

// Typed message arguments.
inline QorMessageArg msg_int(int64_t value) {
  QorMessageArg a{};
  a.kind = QOR_ARG_INT;
  a.integer = value;
  return a;
}
inline QorMessageArg msg_double(double value) {
  QorMessageArg a{};
  a.kind = QOR_ARG_DOUBLE;
  a.number = value;
  return a;
}
// A NUL-ended text.
inline QorMessageArg msg_text(const char* text) {
  QorMessageArg a{};
  a.kind = QOR_ARG_TEXT;
  a.text = text;
  return a;
}
// A fixed-width text of `length` bytes (blank-padded, not NUL-ended).
inline QorMessageArg msg_text_n(const char* text, int32_t length) {
  QorMessageArg a{};
  a.kind = QOR_ARG_TEXT_N;
  a.text = text;
  a.length = length;
  return a;
}

// Issues message (catalogue, number) with its arguments in the order the text takes them.
void message_issue(int32_t catalogue, int32_t number, std::initializer_list<QorMessageArg> args = {});

// Adds a line to the open message group.
void message_group_line(int32_t catalogue, int32_t number, std::initializer_list<QorMessageArg> args = {});

}  // namespace zep
