// The connection component against a recording driver: the order of its
// calls, events, login, loading, the dataset registry, transactions and
// their failures, and the SQL-wait cursor.

#include "db/components/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/components/component_classes.h"
#include "db/components/database_error.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/hour_glass.h"
#include "tests/db/components/recording_driver.h"
#include "tests/db/components/test_data_set.h"

namespace {

using Calls = std::vector<std::string>;

// Each event handler writes its name into the same journal as the driver's calls, so one list
// shows how events and calls interleave. Tests usually empty the journal with TakeCalls() after
// the setup steps and then compare the whole list, which also proves that nothing else was called.
class ConnectionComponentTest : public testing::Test {
 protected:
  ConnectionComponentTest() {
    connection_.SetProtocol("rec");
    connection_.SetHostName("h");
    connection_.SetPort(3306);
    connection_.SetDatabase("d");
    connection_.SetUser("u");
    connection_.SetPassword("p");
    // OnLogin is not among these, because it takes the login as well; the test of the login prompt
    // sets it itself. A test that assigns one of these events replaces the handler, and that name
    // then no longer appears in the journal.
    for (auto* event :
         {&connection_.BeforeConnect, &connection_.AfterConnect, &connection_.BeforeDisconnect,
          &connection_.AfterDisconnect, &connection_.OnCommit, &connection_.OnRollback,
          &connection_.OnStartTransaction}) {
      // The name is found by comparing addresses and copied into the handler, since the loop
      // variable is gone by the time the event fires.
      const std::string name = event == &connection_.BeforeConnect      ? "BeforeConnect"
                               : event == &connection_.AfterConnect     ? "AfterConnect"
                               : event == &connection_.BeforeDisconnect ? "BeforeDisconnect"
                               : event == &connection_.AfterDisconnect  ? "AfterDisconnect"
                               : event == &connection_.OnCommit         ? "OnCommit"
                               : event == &connection_.OnRollback       ? "OnRollback"
                                                                        : "OnStartTransaction";
      *event = [this, name](TObject* sender) {
        // Checked on each firing, so every test also verifies that the component passes itself as
        // the sender.
        EXPECT_EQ(sender, &connection_);
        Journal().Calls.push_back(name);
      };
    }
  }

  TRecordingJournal& Journal() { return driver_.Journal(); }
  // The calls made since the last look.
  Calls TakeCalls() { return std::exchange(Journal().Calls, Calls()); }
  // "<class>: <message>" of what `run` raised.
  template <typename F>
  std::string ErrorOf(F run) {
    // Only the platform's Exception and its descendants become text; anything else escapes and
    // fails the test. "no error" therefore also covers an exception that the component swallowed
    // itself, as with Abort().
    try {
      run();
    } catch (const Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "no error";
  }

  // Declared before the component and so destroyed after it: a connection still open at the end of
  // a test is closed while the driver and its journal exist.
  ScopedRecordingDriver driver_;
  TDbConnection connection_{nullptr};
};

TEST_F(ConnectionComponentTest, BuildsUrlsWithAndWithoutPort) {
  connection_.SetProtocol("mysql-4.1");
  // The password goes into the URL unescaped, so the part after its ";" can't be told from a
  // further parameter.
  EXPECT_EQ(connection_.BuildConnectionUrl("u", "x;y"), "dbc:mysql-4.1://h:3306/d?UID=u;PWD=x;y");
  // Port 0 means no port: the ":3306" disappears together with its colon.
  connection_.SetPort(0);
  EXPECT_EQ(connection_.BuildConnectionUrl("u", ""), "dbc:mysql-4.1://h/d?UID=u;PWD=");
}

TEST_F(ConnectionComponentTest, ConnectAppliesSettingsInOrderAndFiresEvents) {
  connection_.SetAutoCommit(false);
  connection_.SetReadOnly(true);
  connection_.SetCatalog("cat");
  connection_.SetTransactIsolationLevel(tiSerializable);
  connection_.Properties()->Add("Compress=yes");
  connection_.Properties()->Add("PWD=from-properties");
  connection_.SetPassword("pa;ss= w=rd");
  connection_.SetConnected(true);
  EXPECT_TRUE(connection_.Connected());
  // The settings go to the new connection before it is opened, and the events enclose the whole
  // sequence. Isolation levels appear as the driver's numbers: 4 for tiSerializable here, 2 for
  // tiReadCommitted further down.
  EXPECT_EQ(TakeCalls(), (Calls{"BeforeConnect", "Connect dbc:rec://h:3306/d", "SetAutoCommit 0",
                                "SetReadOnly 1", "SetCatalog cat", "SetTransactionIsolation 4",
                                "Open", "AfterConnect"}));
  // The login travels beside the URL, whole, ahead of the properties.
  EXPECT_EQ(Journal().Info,
            (Calls{"UID=u", "PWD=pa;ss= w=rd", "Compress=yes", "PWD=from-properties"}));
  // Two entries are named PWD. The lookup gives the first, so the component's own password wins
  // over the one in the properties, and the name ends at the first "=", which keeps the later ones
  // in the value.
  EXPECT_EQ(connection_.DbcConnection()->GetParameters()->Values("PWD"), "pa;ss= w=rd");
  EXPECT_EQ(connection_.GetConnectionDriver(), connection_.DbcConnection()->GetDriver());

  // Settings that an open connection takes at once.
  connection_.SetTransactIsolationLevel(tiReadCommitted);
  connection_.SetAutoCommit(true);
  connection_.SetConnected(true);  // already: nothing
  EXPECT_EQ(TakeCalls(), (Calls{"SetTransactionIsolation 2", "SetAutoCommit 1"}));

  connection_.SetConnected(false);
  EXPECT_FALSE(connection_.Connected());
  EXPECT_EQ(connection_.DbcConnection(), nullptr);
  // The connection is both closed and destroyed between the two events, so a handler of
  // AfterDisconnect finds no connection left.
  EXPECT_EQ(TakeCalls(), (Calls{"BeforeDisconnect", "Close", "Destroy", "AfterDisconnect"}));
  connection_.SetConnected(false);  // already: nothing
  connection_.Disconnect();
  EXPECT_EQ(TakeCalls(), Calls());
}

TEST_F(ConnectionComponentTest, AbortOrFailureLeavesItDisconnected) {
  // Abort() raises the silent exception, which Connect takes as a wish to stop and doesn't pass
  // on. This handler replaces the recording one, so the empty list below means that the driver was
  // not reached.
  connection_.BeforeConnect = [](TObject*) { Abort(); };
  EXPECT_EQ(ErrorOf([&] { connection_.Connect(); }), "no error");
  EXPECT_FALSE(connection_.Connected());
  EXPECT_EQ(TakeCalls(), Calls());

  // A setting that fails lets the new connection go.
  connection_.BeforeConnect = nullptr;
  // The driver raises in the calls named here, after recording them, so a failing call still shows
  // in the journal. The connection was not opened yet, which is why "Destroy" follows without
  // "Close".
  Journal().Failing = {"SetCatalog"};
  EXPECT_EQ(ErrorOf([&] { connection_.Connect(); }), "EDbSQLException: SetCatalog failed");
  EXPECT_EQ(connection_.DbcConnection(), nullptr);
  EXPECT_EQ(TakeCalls(), (Calls{"Connect dbc:rec://h:3306/d", "SetAutoCommit 1", "SetReadOnly 0",
                                "SetCatalog", "Destroy"}));

  // No driver for the protocol.
  Journal().Failing.clear();
  connection_.SetProtocol("none");
  // Asking for the driver of an unknown protocol gives null; the same lack is an error once
  // Connect needs it.
  EXPECT_EQ(connection_.GetConnectionDriver(), nullptr);
  EXPECT_EQ(ErrorOf([&] { connection_.Connect(); }),
            "EDbSQLException: Requested database driver was not found");
  EXPECT_FALSE(connection_.Connected());
}

TEST_F(ConnectionComponentTest, NoAfterConnectWhenTheConnectionStaysClosed) {
  // Open returns without an error but the connection still reports itself closed. The component
  // goes by that state and not by the call's success, so AfterConnect doesn't fire.
  Journal().OpenLeavesClosed = true;
  connection_.Connect();
  EXPECT_FALSE(connection_.Connected());
  EXPECT_EQ(TakeCalls().back(), "Open");
  // A closed connection is let go before the next Connect makes a new one.
  Journal().OpenLeavesClosed = false;
  connection_.Connect();
  EXPECT_TRUE(connection_.Connected());
  const Calls calls = TakeCalls();
  // The component still holds the connection that stayed closed, so the second Connect begins with
  // a full disconnect, events included.
  EXPECT_EQ(calls.front(), "BeforeDisconnect");
  EXPECT_EQ(calls.back(), "AfterConnect");
}

TEST_F(ConnectionComponentTest, LoginPromptTakesTheLoginFromPropertiesAndTheDialog) {
  // With both empty, the login has to come from the properties, whose names here are "username"
  // and "password".
  connection_.SetUser("");
  connection_.SetPassword("");
  connection_.SetLoginPrompt(true);
  connection_.Properties()->Add("username=b");
  connection_.Properties()->Add("password=q");
  // A prompt is asked for, but there is neither an OnLogin handler nor a default dialog to show
  // it.
  EXPECT_EQ(ErrorOf([&] { connection_.Connect(); }),
            "Exception: Can not find default login prompt dialog. Please add DBLogDlg to the uses "
            "section of your main file.");
  EXPECT_FALSE(connection_.Connected());

  // The handler sees the login; changing its copies changes nothing. "UID"
  // comes before "username".
  std::string seen;
  connection_.OnLogin = [&](TObject*, std::string user, std::string password) {
    seen = user + "/" + password;
    user = "other";
  };
  connection_.Connect();
  EXPECT_EQ(seen, "b/q");
  EXPECT_EQ(Journal().Info[0], "UID=b");
  connection_.Disconnect();
  connection_.Properties()->Insert(0, "UID=a");
  connection_.Connect();
  EXPECT_EQ(seen, "a/q");
  EXPECT_EQ(Journal().Info[0], "UID=a");
  connection_.Disconnect();

  // The dialog may change the login, or cancel the connect quietly.
  connection_.OnLogin = nullptr;
  // Unlike OnLogin, the dialog gets the user and password by reference, so its changes reach the
  // login: the database "d" makes "d-user".
  DefaultLoginDialog() = [](const std::string& database, std::string& user, std::string&) {
    user = database + "-user";
    return true;
  };
  connection_.Connect();
  EXPECT_EQ(Journal().Info[0], "UID=d-user");
  connection_.Disconnect();
  TakeCalls();
  // False cancels. BeforeConnect has fired by then, but no driver call follows and no
  // AfterConnect.
  DefaultLoginDialog() = [](const std::string&, std::string&, std::string&) { return false; };
  EXPECT_EQ(ErrorOf([&] { connection_.Connect(); }), "no error");
  EXPECT_EQ(TakeCalls(), Calls{"BeforeConnect"});
  // The dialog is shared by all components, so it must not stay set for later tests.
  DefaultLoginDialog() = nullptr;
}

// --- Loading from a form description ------------------------------------------

TEST_F(ConnectionComponentTest, ConnectsAfterLoadingUnlessKeptForTheDesigner) {
  RegisterDbComponentClasses();
  for (const bool designConnection : {true, false}) {
    std::unique_ptr<TComponent> form(new TComponent(nullptr));
    auto* loaded =
        static_cast<TDbConnection*>(CreateComponentByClassName("TDbConnection", form.get()));
    LoadComponent(form.get(), [&] {
      // "Connected" stands before the port and the isolation level on purpose: connecting as soon
      // as it is read would miss both. The calls expected below contain the isolation level, so
      // the connect waited for the end of loading.
      for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
               {"Protocol", "rec"},
               {"HostName", "h"},
               {"Connected", "True"},
               {"Port", "0"},
               {"TransactIsolationLevel", "tiReadCommitted"}}) {
        SetPropText(loaded, name, value);
      }
      SetPropText(loaded, "DesignConnection", designConnection ? "True" : "False");
      // While reading, nothing connects yet.
      EXPECT_FALSE(loaded->Connected());
    });
    EXPECT_EQ(loaded->Connected(), !designConnection);
    EXPECT_EQ(GetPropText(loaded, "Connected"), designConnection ? "False" : "True");
  }
  // Only the second round connects, so this is one connection's whole life. "Close" and "Destroy"
  // come from the form, which destroys the component it owns at the end of the round. No event
  // names appear because the loaded component has no handlers, and the empty catalog is still
  // passed on.
  EXPECT_EQ(TakeCalls(),
            (Calls{"Connect dbc:rec://h/", "SetAutoCommit 1", "SetReadOnly 0", "SetCatalog",
                   "SetTransactionIsolation 2", "Open", "Close", "Destroy"}));

  // Published properties and their defaults.
  std::unique_ptr<TComponent> fresh(CreateComponentByClassName("TDbConnection", nullptr));
  EXPECT_EQ(GetPropText(fresh.get(), "AutoCommit"), "True");
  EXPECT_EQ(GetPropText(fresh.get(), "TransactIsolationLevel"), "tiNone");
  EXPECT_EQ(GetPropText(fresh.get(), "Version"), "6.5.1 alpha CVS as of 13/10/2005");
  // Not stored: the version is readable as a property but is not written to a form description.
  EXPECT_FALSE(GetPropInfo(fresh.get(), "Version")->IsStored(fresh.get()));
}

TEST_F(ConnectionComponentTest, ConnectErrorAfterLoadingIsRaised) {
  RegisterDbComponentClasses();
  std::unique_ptr<TDbConnection> loaded(new TDbConnection(nullptr));
  // The connect put off until the end of loading runs inside LoadComponent, so its error comes out
  // of that call.
  EXPECT_THROW(LoadComponent(loaded.get(),
                             [&] {
                               SetPropText(loaded.get(), "Protocol", "none");
                               SetPropText(loaded.get(), "Connected", "True");
                             }),
               EDbSQLException);
  EXPECT_FALSE(loaded->Connected());
}

// --- Registered datasets --------------------------------------------------------

TEST_F(ConnectionComponentTest, DisconnectClosesEveryDatasetThenRaisesTheFirstError) {
  // Declared before the datasets, which keep a pointer to it, and so destroyed after them.
  Calls closed;
  std::vector<std::unique_ptr<TTestDataSet>> datasets;
  for (const char* name : {"First", "Second", "Third", "Fourth", "Fifth"}) {
    datasets.push_back(std::make_unique<TTestDataSet>());
    datasets.back()->SetName(name);
    datasets.back()->Journal = &closed;
    datasets.back()->SetConnection(&connection_);
  }
  datasets[4]->SetConnection(nullptr);  // unregistered again
  // Second raises at once, while Third first records that it was asked. That shows whether the
  // closing goes on after an error.
  datasets[1]->BeforeClose = [](TDataSet*) { throw EDatabaseError("second refuses"); };
  datasets[2]->BeforeClose = [&](TDataSet*) {
    closed.push_back("Third asked");
    throw EDatabaseError("third refuses");
  };
  connection_.Connect();
  for (auto& dataset : datasets) dataset->Open();
  TakeCalls();

  // The first error is held back until the connection is gone, and Third's is dropped.
  EXPECT_EQ(ErrorOf([&] { connection_.Disconnect(); }), "EDatabaseError: second refuses");
  EXPECT_FALSE(connection_.Connected());
  EXPECT_EQ(TakeCalls(), (Calls{"BeforeDisconnect", "Close", "Destroy", "AfterDisconnect"}));
  // Second left no entry, as its handler raised before the close. Fourth was closed in spite of
  // the two errors before it, and Fifth wasn't asked because it is no longer registered.
  EXPECT_EQ(closed, (Calls{"First closed", "Third asked", "Fourth closed"}));
  // Refusing the close keeps a dataset active, even though its connection is gone.
  EXPECT_TRUE(datasets[1]->Active());
  EXPECT_TRUE(datasets[4]->Active());
  // Some datasets are still open here; without their handlers, a close during their destruction
  // can't raise.
  for (auto& dataset : datasets) dataset->BeforeClose = nullptr;
}

TEST_F(ConnectionComponentTest, DatasetsAndComponentLetEachOtherGo) {
  auto first = std::make_unique<TTestDataSet>();
  auto second = std::make_unique<TTestDataSet>();
  {
    // The component lives in an inner block so that it ends before the dataset that refers to it.
    auto owned = std::make_unique<TDbConnection>(nullptr);
    first->SetConnection(owned.get());
    second->SetConnection(owned.get());
    // A dataset destroyed while registered is unregistered, so closing the
    // others later touches only live ones.
    second.reset();
    owned->SetProtocol("rec");
    owned->Connect();
    first->Open();
    owned->Disconnect();
    EXPECT_FALSE(first->Active());
  }
  // The component's end set the dataset's Connection to none.
  EXPECT_EQ(first->Connection(), nullptr);
}

// --- Transactions ----------------------------------------------------------------

TEST_F(ConnectionComponentTest, NestedTransactionsCommitOnceAtTheOutermostLevel) {
  connection_.Connect();
  TakeCalls();
  connection_.StartTransaction();
  connection_.StartTransaction();
  connection_.Commit();
  EXPECT_FALSE(connection_.AutoCommit());
  // Only the outermost StartTransaction switches auto-commit off, though the event fires at both
  // levels. The inner Commit just takes the depth from 2 to 1: no driver call and no OnCommit.
  EXPECT_EQ(TakeCalls(), (Calls{"SetAutoCommit 0", "OnStartTransaction", "OnStartTransaction"}));
  connection_.Commit();
  EXPECT_TRUE(connection_.AutoCommit());
  // The depth goes from 1 to 0, so the driver commits. Auto-commit is back before OnCommit fires,
  // and a handler sees the component already outside the transaction.
  EXPECT_EQ(TakeCalls(), (Calls{"Commit", "SetAutoCommit 1", "OnCommit"}));

  // The rollback reaches the connection before auto-commit comes back.
  connection_.StartTransaction();
  connection_.Rollback();
  EXPECT_EQ(TakeCalls(), (Calls{"SetAutoCommit 0", "OnStartTransaction", "Rollback",
                                "SetAutoCommit 1", "OnRollback"}));

  // Auto-commit off by the property: commits and rollbacks go straight
  // through and the mode stays.
  connection_.SetAutoCommit(false);
  connection_.Commit();
  connection_.Rollback();
  EXPECT_FALSE(connection_.AutoCommit());
  EXPECT_EQ(TakeCalls(),
            (Calls{"SetAutoCommit 0", "Commit", "OnCommit", "Rollback", "OnRollback"}));
}

TEST_F(ConnectionComponentTest, MisusedTransactionsRaiseTheLayersErrors) {
  EXPECT_EQ(ErrorOf([&] { connection_.Commit(); }),
            "EDbDatabaseError: Connection is not opened yet");
  // Without a connection StartTransaction changes only the stored mode.
  connection_.StartTransaction();
  // The explicit transaction counts from here on even without a connection, which is why changing
  // the mode by hand is refused next: it would interfere with the switch back at the transaction's
  // end.
  EXPECT_FALSE(connection_.AutoCommit());
  EXPECT_EQ(ErrorOf([&] { connection_.SetAutoCommit(true); }),
            "Exception: Invalid operation in explicit transaction mode");
  EXPECT_EQ(ErrorOf([&] { connection_.Rollback(); }),
            "EDbDatabaseError: Connection is not opened yet");

  // A fresh component, so that the transaction started above on connection_ plays no part.
  TDbConnection other(nullptr);
  other.SetProtocol("rec");
  other.Connect();
  EXPECT_EQ(ErrorOf([&] { other.Commit(); }),
            "EDbDatabaseError: Invalid operation in AutoCommit mode");
  EXPECT_EQ(ErrorOf([&] { other.Rollback(); }),
            "EDbDatabaseError: Invalid operation in AutoCommit mode");
  // Auto-commit switched off by the property is not an explicit transaction. StartTransaction
  // needs the mode on at the outermost level; a nested call is accepted with it off.
  other.SetAutoCommit(false);
  EXPECT_EQ(ErrorOf([&] { other.StartTransaction(); }),
            "EDbDatabaseError: Invalid operation in non AutoCommit mode");
}

// A failed end of an explicit transaction must not leave the transaction to
// be committed by the switch back to auto-commit: the connection is closed
// first, so the server discards it.
TEST_F(ConnectionComponentTest, FailedEndOfTransactionClosesTheConnection) {
  for (const char* operation : {"Commit", "Rollback"}) {
    SCOPED_TRACE(operation);
    connection_.Connect();
    connection_.StartTransaction();
    TakeCalls();
    Journal().Failing = {operation};
    const bool commit = std::string(operation) == "Commit";
    EXPECT_EQ(ErrorOf([&] { commit ? connection_.Commit() : connection_.Rollback(); }),
              std::string("EDbSQLException: ") + operation + " failed");
    // Otherwise the Commit at the end of the first round would fail too.
    Journal().Failing.clear();
    // "Close" goes straight to the driver's connection, with no disconnect events and no
    // "Destroy". The switch to auto-commit comes after it and so finds no open transaction to
    // commit.
    EXPECT_EQ(TakeCalls(), (Calls{operation, "Close", "SetAutoCommit 1"}));
    EXPECT_TRUE(connection_.AutoCommit());
    EXPECT_FALSE(connection_.Connected());
    // Back in auto-commit mode outside any transaction; a new connection
    // comes with the next Connect.
    connection_.Connect();
    EXPECT_TRUE(connection_.Connected());
    connection_.StartTransaction();
    connection_.Commit();
    connection_.Disconnect();
    TakeCalls();
  }
  // Outside an explicit transaction a failure changes nothing but raises.
  connection_.SetAutoCommit(false);
  connection_.Connect();
  Journal().Failing = {"Commit"};
  EXPECT_THROW(connection_.Commit(), EDbSQLException);
  EXPECT_TRUE(connection_.Connected());
  EXPECT_FALSE(connection_.AutoCommit());
}

// --- SQL-wait cursor --------------------------------------------------------------

TEST_F(ConnectionComponentTest, NestedBracketsOfSeveralComponentsRestoreTheCursorOnce) {
  std::vector<TScreenCursorKind> shown;
  // Starts as an hour-glass and not as the default cursor, so the test can tell restoring the
  // saved cursor from merely resetting it.
  TScreenCursorKind current = sckHourGlass;
  SetScreenCursorService({[&] { return current; },
                          [&](TScreenCursorKind cursor) {
                            current = cursor;
                            shown.push_back(cursor);
                          }});
  TDbConnection quiet(nullptr);  // SQLHourGlass false: neither counts nor shows
  TDbConnection second(nullptr);
  connection_.SetSQLHourGlass(true);
  second.SetSQLHourGlass(true);

  connection_.BeginHourGlass();
  second.BeginHourGlass();
  quiet.BeginHourGlass();
  // connection_ takes the depth to 1 and shows the wait cursor, second takes it to 2 and shows
  // nothing new, quiet doesn't count. The depth is shared by all components, so the cursor returns
  // when the last bracket closes, whichever component opened it.
  EXPECT_EQ(SqlHourGlassDepth(), 2);
  second.EndHourGlass();
  EXPECT_EQ(shown, std::vector<TScreenCursorKind>{sckSQLWait});
  connection_.EndHourGlass();
  EXPECT_EQ(shown, (std::vector<TScreenCursorKind>{sckSQLWait, sckHourGlass}));
  EXPECT_EQ(SqlHourGlassDepth(), 0);

  // A connect runs inside the bracket.
  connection_.Connect();
  // Connect adds exactly one pair, however many driver calls it makes.
  EXPECT_EQ(shown,
            (std::vector<TScreenCursorKind>{sckSQLWait, sckHourGlass, sckSQLWait, sckHourGlass}));

  // An "other" cursor is left alone.
  current = sckOther;
  shown.clear();
  connection_.BeginHourGlass();
  connection_.EndHourGlass();
  EXPECT_TRUE(shown.empty());
  // The service refers to this test's local variables and must be removed before they go. Brackets
  // without a service show nothing.
  SetScreenCursorService({});
  connection_.BeginHourGlass();
  connection_.EndHourGlass();
  EXPECT_TRUE(shown.empty());
}

// Brackets opened and closed on several threads at once leave the count at
// 0, without a service and with one; with one, the cursor shown at the end
// is the one saved by the outermost bracket.
TEST_F(ConnectionComponentTest, BracketsOnSeveralThreadsBalance) {
  auto run = [] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([] {
        // Four threads with 2000 rounds of two nested brackets make 16000 openings and as many
        // closings, with up to 8 brackets open at a time.
        for (int i = 0; i < 2000; ++i) {
          BeginSqlHourGlass();
          BeginSqlHourGlass();
          EndSqlHourGlass();
          EndSqlHourGlass();
        }
      });
    for (std::thread& thread : threads) thread.join();
  };
  // No service is set yet, so this run tests the counting alone.
  run();
  EXPECT_EQ(SqlHourGlassDepth(), 0);
  // The two functions may be called from several threads, so they lock around the cursor they
  // share.
  std::mutex guard;
  TScreenCursorKind current = sckHourGlass;
  SetScreenCursorService({[&] {
                            std::lock_guard lock(guard);
                            return current;
                          },
                          [&](TScreenCursorKind cursor) {
                            std::lock_guard lock(guard);
                            current = cursor;
                          }});
  run();
  EXPECT_EQ(SqlHourGlassDepth(), 0);
  // Were a thread to save the cursor while another's bracket showed the wait cursor, that one
  // would be restored and remain here.
  EXPECT_EQ(current, sckHourGlass);
  EndSqlHourGlass();  // an extra close does not go below 0
  EXPECT_EQ(SqlHourGlassDepth(), 0);
  SetScreenCursorService({});
}

}  // namespace
