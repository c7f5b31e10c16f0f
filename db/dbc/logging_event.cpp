// The logged event: its fields and its time stamp.

#include "db/dbc/logging_event.h"

#include <utility>

TDbLoggingEvent::TDbLoggingEvent(TDbLogCategory category, std::string protocol, std::string message,
                                 int32_t errorCode, std::string error)
    : category_(category),
      protocol_(std::move(protocol)),
      message_(std::move(message)),
      errorCode_(errorCode),
      error_(std::move(error)),
      timestamp_(Now()) {}
