#pragma once
// What a MariaDB or MySQL server's catalog tells of the table a result
// writes to, for the drivers that reach such a server (natively and over
// ODBC).

#include "db/dbc/dbc_interfaces.h"

// Whether a write to the table of the result's columns can be rolled back:
// its engine keeps transactions (InnoDB does; MyISAM, Aria, MEMORY and CSV
// do not). One query of the server's catalog on the connection. A name
// the catalog does not list as a table of such an engine (a view, a
// temporary table) cannot be vouched for: false.
bool MariaDbTableRollsBack(IDbConnection* connection, IDbResultSetMetadata* metadata);
