/*
 * Publishes the properties of THttpCli and TMailPOP by name, with text getters, text setters and
 * defaults. Field builds the description of a property that is a plain data member, choosing kind
 * and text conversion from the member's type at compile time. Register adds those descriptions to
 * each class's registrar, and gives the HTTP properties that work through methods straight to the
 * registrar. RegisterNetClasses is the way in and lets Register complete only once, however many
 * threads call it.
 */
#include "net/net_classes.h"

#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "net/http_cli.h"
#include "net/mail_pop.h"
#include "platform/gui/gui_classes.h"
#include "platform/rtl/classes.h"

namespace {

// A published property kept in a plain member of the component.
template <typename C, typename V>
TPropertyInfo Field(const std::string& name, V C::*member, std::optional<V> def = std::nullopt) {
  // The accessors capture just the member pointer, by value, so one description serves every
  // instance and owns none. Their static_cast is unchecked: the object passed in must really be a
  // C. A default is only recorded in the description as text; nothing here writes it to a
  // component. Without one, p.Default stays as TPropertyInfo made it.
  TPropertyInfo p;
  p.Name = name;
  if constexpr (std::is_same_v<V, std::string>) {
    p.Kind = pkString;
    p.TypeName = "String";
    p.GetText = [member](const TObject* o) { return static_cast<const C*>(o)->*member; };
    p.SetText = [member](TObject* o, const std::string& t) { static_cast<C*>(o)->*member = t; };
    if (def) p.Default = *def;
  } else if constexpr (std::is_same_v<V, bool>) {
    // This test has to come before the last branch, which takes whatever is left: a bool would
    // otherwise be published as an Integer and lose its Boolean text form.
    p.Kind = pkBoolean;
    p.TypeName = "Boolean";
    p.GetText = [member](const TObject* o) {
      return PropBoolToText(static_cast<const C*>(o)->*member);
    };
    p.SetText = [member](TObject* o, const std::string& t) {
      static_cast<C*>(o)->*member = PropTextToBool(t);
    };
    if (def) p.Default = PropBoolToText(*def);
  } else if constexpr (std::is_floating_point_v<V>) {
    // Every floating-point member gets the type name "TDateTime", so a plain double published
    // through Field would carry that name too.
    p.Kind = pkFloat;
    p.TypeName = "TDateTime";
    p.GetText = [member](const TObject* o) {
      return PropFloatToText(static_cast<const C*>(o)->*member);
    };
    p.SetText = [member](TObject* o, const std::string& t) {
      static_cast<C*>(o)->*member = PropTextToFloat(t);
    };
    if (def) p.Default = PropFloatToText(*def);
  } else {
    // Takes every remaining type, which must convert from the result of PropTextToInt. The cast
    // back to V lets members of different integer widths share this branch.
    p.Kind = pkInteger;
    p.TypeName = "Integer";
    p.GetText = [member](const TObject* o) {
      return PropIntToText(static_cast<const C*>(o)->*member);
    };
    p.SetText = [member](TObject* o, const std::string& t) {
      static_cast<C*>(o)->*member = static_cast<V>(PropTextToInt(t));
    };
    if (def) p.Default = PropIntToText(*def);
  }
  return p;
}

void Register() {
  RegisterGuiClasses();

  TClassRegistrar<THttpCli> http("THttpCli", "TComponent");
  using S = std::string;
  // These are the plain members. Field's type arguments are written out because the default is a
  // std::optional<V>, from which V could not be deduced when a bare value is passed.
  for (TPropertyInfo p : {
           Field<THttpCli, S>("URL", &THttpCli::URL, S()),
           Field<THttpCli, S>("LocalAddr", &THttpCli::LocalAddr, S("0.0.0.0")),
           Field<THttpCli, S>("Proxy", &THttpCli::Proxy, S()),
           Field<THttpCli, S>("ProxyPort", &THttpCli::ProxyPort, S("80")),
           Field<THttpCli, S>("Agent", &THttpCli::Agent, S("Mozilla/3.0 (compatible)")),
           Field<THttpCli, S>("Accept", &THttpCli::Accept,
                              S("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*")),
           Field<THttpCli, S>("AcceptLanguage", &THttpCli::AcceptLanguage, S()),
           Field<THttpCli, S>("Reference", &THttpCli::Reference, S()),
           Field<THttpCli, S>("Sender", &THttpCli::Sender, S()),
           Field<THttpCli, S>("Username", &THttpCli::Username, S()),
           Field<THttpCli, S>("Password", &THttpCli::Password, S()),
           Field<THttpCli, S>("ProxyUsername", &THttpCli::ProxyUsername, S()),
           Field<THttpCli, S>("ProxyPassword", &THttpCli::ProxyPassword, S()),
           Field<THttpCli, bool>("NoCache", &THttpCli::NoCache, false),
           Field<THttpCli, TDateTime>("ModifiedSince", &THttpCli::ModifiedSince, 0.0),
           Field<THttpCli, S>("Cookie", &THttpCli::Cookie, S()),
           Field<THttpCli, S>("ContentTypePost", &THttpCli::ContentTypePost,
                              S("application/x-www-form-urlencoded")),
           Field<THttpCli, S>("ContentRangeBegin", &THttpCli::ContentRangeBegin, S()),
           Field<THttpCli, S>("ContentRangeEnd", &THttpCli::ContentRangeEnd, S()),
           Field<THttpCli, int>("Timeout", &THttpCli::Timeout, 60),
       })
    http.Info().AddProperty(p);
  // These properties go through member functions instead of Field, so setting one runs the
  // component's setter. AcceptRanges has nullptr in the setter's place and no default. The
  // static_cast fixes the signature of SocksAuthentication to use as getter, which the name alone
  // would leave open if it is overloaded.
  http.Prop("AcceptRanges", &THttpCli::AcceptRanges, nullptr)
      .Prop("MultiThreaded", &THttpCli::MultiThreaded, &THttpCli::SetMultiThreaded, false)
      .Prop("SocksServer", &THttpCli::SocksServer, &THttpCli::SetSocksServer, S())
      .Prop("SocksLevel", &THttpCli::SocksLevel, &THttpCli::SetSocksLevel, S("5"))
      .Prop("SocksPort", &THttpCli::SocksPort, &THttpCli::SetSocksPort, S())
      .Prop("SocksUsercode", &THttpCli::SocksUsercode, &THttpCli::SetSocksUsercode, S())
      .Prop("SocksPassword", &THttpCli::SocksPassword, &THttpCli::SetSocksPassword, S())
      .Enum("SocksAuthentication",
            static_cast<TSocksAuthentication (THttpCli::*)() const>(&THttpCli::SocksAuthentication),
            &THttpCli::SetSocksAuthentication,
            {"socksNoAuthentication", "socksAuthenticateUsercode"},
            std::optional{socksNoAuthentication}, "TSocksAuthentication");

  TClassRegistrar<TMailPOP> pop("TMailPOP", "TComponent");
  for (TPropertyInfo p : {
           // RetrieveProgressStep is a uint16_t, so Field sends it through the integer branch: it
           // is published as "Integer" and its default 10 is stored as the text PropIntToText
           // gives.
           Field<TMailPOP, S>("Host", &TMailPOP::Host, S()),
           Field<TMailPOP, S>("Port", &TMailPOP::Port, S("110")),
           Field<TMailPOP, S>("UserId", &TMailPOP::UserId, S()),
           Field<TMailPOP, S>("UserPasswd", &TMailPOP::UserPasswd, S()),
           Field<TMailPOP, uint16_t>("RetrieveProgressStep", &TMailPOP::RetrieveProgressStep,
                                     uint16_t{10}),
           Field<TMailPOP, bool>("GetUIDLsOnRetrieve", &TMailPOP::GetUIDLsOnRetrieve, false),
           Field<TMailPOP, int>("Timeout", &TMailPOP::Timeout, 60),
       })
    pop.Info().AddProperty(p);
}

}  // namespace

void RegisterNetClasses() {
  static std::once_flag once;
  // Callers arriving during the first run wait until it ends, so the classes are registered when
  // any call returns. If Register throws, the flag stays unset and the next call runs it again
  // from the start.
  std::call_once(once, Register);
}
