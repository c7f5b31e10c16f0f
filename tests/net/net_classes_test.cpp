// The internet clients made by class name and set through their published
// properties, as a form description does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/http_cli.h"
#include "net/mail_pop.h"
#include "net/net_classes.h"
#include "platform/rtl/classes.h"

TEST(NetClasses, MadeByNameAndSetByText) {
  RegisterNetClasses();
  // The text read back may differ from the text set: SocksServer loses its outer blanks, and
  // SocksLevel "4a" comes back as "4A".
  struct Case {
    std::string cls, prop, text, back;
  };
  const std::vector<Case> cases = {
      {"THttpCli", "URL", "http://example.test/a.zip", "http://example.test/a.zip"},
      {"THttpCli", "ProxyPort", "3128", "3128"},
      {"THttpCli", "NoCache", "True", "True"},
      {"THttpCli", "Cookie", "sid=abc", "sid=abc"},
      {"THttpCli", "ModifiedSince", "44356.5", "44356.5"},
      {"THttpCli", "MultiThreaded", "True", "True"},
      {"THttpCli", "Timeout", "15", "15"},
      {"THttpCli", "SocksServer", " 127.0.0.1 ", "127.0.0.1"},
      {"THttpCli", "SocksPort", "1080", "1080"},
      {"THttpCli", "SocksLevel", "4a", "4A"},
      {"THttpCli", "SocksUsercode", "alice", "alice"},
      {"THttpCli", "SocksPassword", "secret", "secret"},
      {"THttpCli", "SocksAuthentication", "socksAuthenticateUsercode", "socksAuthenticateUsercode"},
      {"TMailPOP", "Host", "pop.example.test", "pop.example.test"},
      {"TMailPOP", "Port", "1110", "1110"},
      {"TMailPOP", "RetrieveProgressStep", "25", "25"},
      {"TMailPOP", "GetUIDLsOnRetrieve", "True", "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + "." + c.prop);
    // A new component for each row, so a value left by an earlier row cannot make this one pass.
    std::unique_ptr<TComponent> o(CreateComponentByClassName(c.cls, nullptr));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ClassName(), c.cls);
    SetPropText(o.get(), c.prop, c.text);
    EXPECT_EQ(GetPropText(o.get(), c.prop), c.back);
  }
  std::unique_ptr<TComponent> o(CreateComponentByClassName("THttpCli", nullptr));
  // The cast gives access to ModifiedSince and Socket(), while o keeps ownership; http must not be
  // deleted.
  auto* http = dynamic_cast<THttpCli*>(o.get());
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(GetPropText(http, "Agent"), "Mozilla/3.0 (compatible)");
  SetPropText(http, "ModifiedSince", "44356.5");
  SetPropText(http, "MultiThreaded", "True");
  // Reading the property back as text would not show this: the values must arrive in the C++
  // member and in the socket itself.
  EXPECT_DOUBLE_EQ(http->ModifiedSince, 44356.5);
  EXPECT_TRUE(http->Socket()->MultiThreaded());
  // The SOCKS properties reach the socket that connects.
  EXPECT_EQ(GetPropText(http, "SocksLevel"), "5");
  // The defaults have to be read before the lines below change them.
  EXPECT_EQ(GetPropText(http, "SocksAuthentication"), "socksNoAuthentication");
  SetPropText(http, "SocksServer", "127.0.0.1");
  SetPropText(http, "SocksPort", "1080");
  SetPropText(http, "SocksLevel", "4");
  SetPropText(http, "SocksUsercode", "alice");
  SetPropText(http, "SocksPassword", "secret");
  SetPropText(http, "SocksAuthentication", "socksAuthenticateUsercode");
  const TAsyncSocket* s = http->Socket();
  EXPECT_EQ(s->SocksServer(), "127.0.0.1");
  EXPECT_EQ(s->SocksPort(), "1080");
  EXPECT_EQ(s->SocksLevel(), "4");
  EXPECT_EQ(s->SocksUsercode(), "alice");
  EXPECT_EQ(s->SocksPassword(), "secret");
  // The property takes the constant's name as text, and the socket holds the matching enum value.
  EXPECT_EQ(s->SocksAuthentication(), socksAuthenticateUsercode);
  // A level the socket refuses is reported as a socket error and not taken.
  int socketErrors = 0;
  // Attached only now, so the count covers the refused level and none of the settings above.
  http->OnSocketError = [&](TObject*) { ++socketErrors; };
  SetPropText(http, "SocksLevel", "6");
  EXPECT_EQ(socketErrors, 1);
  // The "4" set earlier must survive the refusal, neither replaced by "6" nor reset to the default
  // "5".
  EXPECT_EQ(GetPropText(http, "SocksLevel"), "4");
  // AcceptRanges cannot be set by text, and NoSuch is unknown; both must throw, so a bad entry in
  // a form description is not passed over silently.
  EXPECT_THROW(SetPropText(http, "AcceptRanges", "bytes"), EPropertyError);
  EXPECT_THROW(SetPropText(http, "NoSuch", "1"), EPropertyError);
}
