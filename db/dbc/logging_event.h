#pragma once
// TDbLoggingEvent: one event logged through the driver manager (a connect,
// a disconnect, an SQL text sent to a server, an error).

#include <cstdint>
#include <string>

#include "db/dbc/dbc_types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"

class TDbLoggingEvent : public TObject {
 public:
  // The time stamp is taken from the local clock now.
  TDbLoggingEvent(TDbLogCategory category, std::string protocol, std::string message,
                  int32_t errorCode, std::string error);

  TDbLogCategory Category() const { return category_; }
  // The protocol name of the driver that logged the event.
  const std::string& Protocol() const { return protocol_; }
  // As a rule the SQL text or the connect text.
  const std::string& Message() const { return message_; }
  // 0 when there is none.
  int32_t ErrorCode() const { return errorCode_; }
  // Empty when there is none.
  const std::string& Error() const { return error_; }
  TDateTime Timestamp() const { return timestamp_; }

 private:
  TDbLogCategory category_;
  std::string protocol_;
  std::string message_;
  int32_t errorCode_;
  std::string error_;
  TDateTime timestamp_;
};
