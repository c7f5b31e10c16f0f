#pragma once
// The plain drivers of the Interbase/Firebird client: one object per client
// generation that offers every bound entry point as one operation of
// IDbInterbasePlainDriver, each named after its entry point, taking exactly
// the entry point's arguments (status vector first where it has one) and
// returning its result unchanged. The prototypes are the client header's.
//
// | class                     | protocol       | description                          |
// | TDbInterbase6PlainDriver  | "interbase-6"  | Native Plain Driver for Interbase 6+  |
// | TDbInterbase5PlainDriver  | "interbase-5"  | Native Plain Driver for Interbase 5+  |
// | TDbFirebird10PlainDriver  | "firebird-1.0" | Native Plain Driver for Firebird      |
// | TDbFirebird15PlainDriver  | "firebird-1.5" | Native Plain Driver for Firebird 1.5  |
//
// Initialize maps the generation's library on the first call. An operation
// whose entry point the generation did not bind or the library does not
// export raises Exception "Entry point %s not found in %s" instead of
// jumping through an empty address; the Interbase 5 generation raises
// "This version does not support isc_..." for the six SQL date and time
// conversions without touching the library.

#include <ibase.h>

#include <string>
#include <utility>

#include "db/core/abstract_object.h"
#include "db/dbc/plain_driver.h"
#include "db/drivers/interbase/interbase_library_loader.h"

// The prototype of each entry point, from the client header (the message
// reader is declared deprecated there, so its type is written out).
namespace interbase_prototypes {
#define MX_IB_PROTOTYPE(name) using name = decltype(&::name);
// clang-format off
MX_IB_PROTOTYPE(isc_sqlcode) MX_IB_PROTOTYPE(isc_sql_interprete)
MX_IB_PROTOTYPE(isc_vax_integer)
MX_IB_PROTOTYPE(isc_array_gen_sdl) MX_IB_PROTOTYPE(isc_array_get_slice)
MX_IB_PROTOTYPE(isc_array_lookup_bounds) MX_IB_PROTOTYPE(isc_array_lookup_desc)
MX_IB_PROTOTYPE(isc_array_set_desc) MX_IB_PROTOTYPE(isc_array_put_slice)
MX_IB_PROTOTYPE(isc_blob_info) MX_IB_PROTOTYPE(isc_open_blob2) MX_IB_PROTOTYPE(isc_close_blob)
MX_IB_PROTOTYPE(isc_cancel_blob) MX_IB_PROTOTYPE(isc_get_segment)
MX_IB_PROTOTYPE(isc_put_segment) MX_IB_PROTOTYPE(isc_create_blob2)
MX_IB_PROTOTYPE(isc_decode_date) MX_IB_PROTOTYPE(isc_encode_date)
MX_IB_PROTOTYPE(isc_dsql_free_statement) MX_IB_PROTOTYPE(isc_dsql_execute2)
MX_IB_PROTOTYPE(isc_dsql_execute) MX_IB_PROTOTYPE(isc_dsql_set_cursor_name)
MX_IB_PROTOTYPE(isc_dsql_fetch) MX_IB_PROTOTYPE(isc_dsql_sql_info)
MX_IB_PROTOTYPE(isc_dsql_allocate_statement) MX_IB_PROTOTYPE(isc_dsql_alloc_statement2)
MX_IB_PROTOTYPE(isc_dsql_prepare) MX_IB_PROTOTYPE(isc_dsql_describe_bind)
MX_IB_PROTOTYPE(isc_dsql_describe) MX_IB_PROTOTYPE(isc_dsql_execute_immediate)
MX_IB_PROTOTYPE(isc_drop_database) MX_IB_PROTOTYPE(isc_detach_database)
MX_IB_PROTOTYPE(isc_attach_database) MX_IB_PROTOTYPE(isc_database_info)
MX_IB_PROTOTYPE(isc_start_multiple) MX_IB_PROTOTYPE(isc_start_transaction)
MX_IB_PROTOTYPE(isc_commit_transaction) MX_IB_PROTOTYPE(isc_commit_retaining)
MX_IB_PROTOTYPE(isc_rollback_transaction) MX_IB_PROTOTYPE(isc_cancel_events)
MX_IB_PROTOTYPE(isc_que_events) MX_IB_PROTOTYPE(isc_event_counts)
MX_IB_PROTOTYPE(isc_event_block) MX_IB_PROTOTYPE(isc_free)
MX_IB_PROTOTYPE(isc_rollback_retaining) MX_IB_PROTOTYPE(isc_decode_sql_date)
MX_IB_PROTOTYPE(isc_decode_sql_time) MX_IB_PROTOTYPE(isc_decode_timestamp)
MX_IB_PROTOTYPE(isc_encode_sql_date) MX_IB_PROTOTYPE(isc_encode_sql_time)
MX_IB_PROTOTYPE(isc_encode_timestamp)
// clang-format on
using isc_interprete = ISC_LONG (*)(ISC_SCHAR*, const ISC_STATUS**);
#undef MX_IB_PROTOTYPE
}  // namespace interbase_prototypes

class IDbInterbasePlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{AE2C4379-4E47-4752-BC01-D405ACC337F5}")

  // The address of the entry point in the generation's table; raises when
  // the generation has none for it (see above).
  virtual void* EntryAddress(TDbInterbaseEntry entry) = 0;

  // One operation per entry point: the entry point called with the given
  // arguments, its result returned unchanged.
#define MX_IB_OPERATION(name)                                                            \
  template <class... TArgs>                                                              \
  auto name(TArgs&&... args) {                                                           \
    return reinterpret_cast<interbase_prototypes::name>(EntryAddress(                    \
        TDbInterbaseEntry::name))(std::forward<TArgs>(args)...);                         \
  }
  MX_IB_ENTRY_POINTS(MX_IB_OPERATION)
#undef MX_IB_OPERATION
};
MX_REGISTER_INTERFACE(IDbInterbasePlainDriver);

// The interface of each client generation: IDbInterbasePlainDriver under
// the generation's own name, adding nothing. Every plain driver implements
// IDbPlainDriver, IDbInterbasePlainDriver and its generation's interface
// through the one operation table.
class IDbInterbase6PlainDriver : public virtual IDbInterbasePlainDriver {
 public:
  MX_INTERFACE_ID("{3B1F6E52-8D4A-4C27-9E0B-6A2D51C7F410}")
};
MX_REGISTER_INTERFACE(IDbInterbase6PlainDriver);

class IDbInterbase5PlainDriver : public virtual IDbInterbasePlainDriver {
 public:
  MX_INTERFACE_ID("{7C90A4D3-25E1-4B6F-8A13-F04E9B2C6D85}")
};
MX_REGISTER_INTERFACE(IDbInterbase5PlainDriver);

class IDbFirebird10PlainDriver : public virtual IDbInterbasePlainDriver {
 public:
  MX_INTERFACE_ID("{D24E8B61-7F3C-4A90-B5E2-19C8A6F03E7B}")
};
MX_REGISTER_INTERFACE(IDbFirebird10PlainDriver);

class IDbFirebird15PlainDriver : public virtual IDbInterbasePlainDriver {
 public:
  MX_INTERFACE_ID("{58A3C0F9-E16B-4D72-8C4E-B7293F5A1D06}")
};
MX_REGISTER_INTERFACE(IDbFirebird15PlainDriver);

class TDbInterbaseBasePlainDriver : public TDbAbstractObject,
                                    public virtual IDbInterbasePlainDriver {
 public:
  explicit TDbInterbaseBasePlainDriver(TDbInterbaseClientVersion version) : version_(version) {}
  // Maps the generation's library on the first call.
  void Initialize() override;
  void* EntryAddress(TDbInterbaseEntry entry) override;

 private:
  TDbInterbaseClientVersion version_;
};

class TDbInterbase6PlainDriver : public TDbInterbaseBasePlainDriver,
                                 public virtual IDbInterbase6PlainDriver {
 public:
  TDbInterbase6PlainDriver() : TDbInterbaseBasePlainDriver(icvInterbase6) {}
  std::string GetProtocol() override { return "interbase-6"; }
  std::string GetDescription() override { return "Native Plain Driver for Interbase 6+"; }
};

class TDbInterbase5PlainDriver : public TDbInterbaseBasePlainDriver,
                                 public virtual IDbInterbase5PlainDriver {
 public:
  TDbInterbase5PlainDriver() : TDbInterbaseBasePlainDriver(icvInterbase5) {}
  std::string GetProtocol() override { return "interbase-5"; }
  std::string GetDescription() override { return "Native Plain Driver for Interbase 5+"; }
  // The six SQL date and time conversions raise "This version does not
  // support ..." here.
  void* EntryAddress(TDbInterbaseEntry entry) override;
};

class TDbFirebird10PlainDriver : public TDbInterbaseBasePlainDriver,
                                 public virtual IDbFirebird10PlainDriver {
 public:
  TDbFirebird10PlainDriver() : TDbInterbaseBasePlainDriver(icvFirebird10) {}
  std::string GetProtocol() override { return "firebird-1.0"; }
  std::string GetDescription() override { return "Native Plain Driver for Firebird"; }
};

class TDbFirebird15PlainDriver : public TDbInterbaseBasePlainDriver,
                                 public virtual IDbFirebird15PlainDriver {
 public:
  TDbFirebird15PlainDriver() : TDbInterbaseBasePlainDriver(icvFirebird15) {}
  std::string GetProtocol() override { return "firebird-1.5"; }
  std::string GetDescription() override { return "Native Plain Driver for Firebird 1.5"; }
};
