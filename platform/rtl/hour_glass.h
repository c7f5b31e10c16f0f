#pragma once
// The SQL-wait cursor: a process-wide nesting counter of running SQL work
// and the screen-cursor service through which it reaches the screen. The
// database components raise the counter around every statement they run;
// when the outermost bracket opens, the cursor shown is saved and the
// SQL-wait cursor set, and when it closes the saved cursor comes back. The
// window system installs the service; without one (a program with no
// window system) only the counter moves.
//
// Thread rule: the counter is atomic and the saved cursor guarded, so
// brackets may open on any thread; a nested bracket, or any bracket while no
// service is installed, takes no lock (a fetch brackets every row). The
// service is called on the thread that opens or
// closes the outermost bracket, with the guard held, so it must not open a
// bracket itself.

#include <cstdint>
#include <functional>

// The cursors the service knows, in this order.
enum TScreenCursorKind : uint8_t { sckDefault, sckHourGlass, sckSQLWait, sckOther };

// Reads the cursor shown and sets one. Both functions must be given for a
// service to count as installed.
struct TScreenCursorService {
  std::function<TScreenCursorKind()> GetCursor;
  std::function<void(TScreenCursorKind)> SetCursor;
};

// Installs the service; an empty one removes it.
void SetScreenCursorService(TScreenCursorService Service);

// Opens a bracket: at depth 0 with a service, saves the cursor shown and,
// unless it is "other", sets the SQL-wait cursor. Then the depth grows.
void BeginSqlHourGlass();
// Closes a bracket: the depth shrinks (not below 0); at depth 0 with a
// service, the saved cursor is set again unless it was "other".
void EndSqlHourGlass();
// The number of open brackets.
int SqlHourGlassDepth();
