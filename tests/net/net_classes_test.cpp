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
      {"TMailPOP", "Host", "pop.example.test", "pop.example.test"},
      {"TMailPOP", "Port", "1110", "1110"},
      {"TMailPOP", "RetrieveProgressStep", "25", "25"},
      {"TMailPOP", "GetUIDLsOnRetrieve", "True", "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + "." + c.prop);
    std::unique_ptr<TComponent> o(CreateComponentByClassName(c.cls, nullptr));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ClassName(), c.cls);
    SetPropText(o.get(), c.prop, c.text);
    EXPECT_EQ(GetPropText(o.get(), c.prop), c.back);
  }
  std::unique_ptr<TComponent> o(CreateComponentByClassName("THttpCli", nullptr));
  auto* http = dynamic_cast<THttpCli*>(o.get());
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(GetPropText(http, "Agent"), "Mozilla/3.0 (compatible)");
  SetPropText(http, "ModifiedSince", "44356.5");
  SetPropText(http, "MultiThreaded", "True");
  EXPECT_DOUBLE_EQ(http->ModifiedSince, 44356.5);
  EXPECT_TRUE(http->Socket()->MultiThreaded());
  EXPECT_THROW(SetPropText(http, "AcceptRanges", "bytes"), EPropertyError);
  EXPECT_THROW(SetPropText(http, "NoSuch", "1"), EPropertyError);
}
