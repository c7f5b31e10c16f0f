/*
 * Forwards each plain driver to the shared loader of its client generation: Initialize maps the
 * library, and every operation fetches its address through EntryAddress just before the call.
 */
#include "db/drivers/interbase/interbase_plain_driver.h"

#include "db/core/messages.h"
#include "platform/rtl/exceptions.h"

void TDbInterbaseBasePlainDriver::Initialize() { InterbaseLibraryLoader(version_).LoadIfNeeded(); }

void* TDbInterbaseBasePlainDriver::EntryAddress(TDbInterbaseEntry entry) {
  return InterbaseLibraryLoader(version_).Require(entry);
}

void* TDbInterbase5PlainDriver::EntryAddress(TDbInterbaseEntry entry) {
  switch (entry) {
    case TDbInterbaseEntry::isc_decode_sql_date:
      throw Exception(SDecodeDateIsNotSupported);
    case TDbInterbaseEntry::isc_decode_sql_time:
      throw Exception(SDecodeTimeIsNotSupported);
    case TDbInterbaseEntry::isc_decode_timestamp:
      throw Exception(SDecodeTimestampIsNotSupported);
    case TDbInterbaseEntry::isc_encode_sql_date:
      throw Exception(SEncodeDateIsNotSupported);
    case TDbInterbaseEntry::isc_encode_sql_time:
      throw Exception(SEncodeTimeIsNotSupported);
    case TDbInterbaseEntry::isc_encode_timestamp:
      throw Exception(SEncodeTimestampIsNotSupported);
    // isc_rollback_retaining is not bound for this generation either, but it has no case here: it
    // reaches Require, which raises the "not found" error.
    default:
      return TDbInterbaseBasePlainDriver::EntryAddress(entry);
  }
}
