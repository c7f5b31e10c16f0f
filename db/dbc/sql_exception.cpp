// The error-code carrying exceptions of the database interfaces.

#include "db/dbc/sql_exception.h"

#include <utility>

// Builds the exceptions by moving the text into the base and keeping code and state here, so the
// derived classes, inheriting these constructors, add only a class name.
EDbSQLThrowable::EDbSQLThrowable(std::string message)
    : Exception(std::move(message)), errorCode_(-1) {}

EDbSQLThrowable::EDbSQLThrowable(int32_t errorCode, std::string message)
    : Exception(std::move(message)), errorCode_(errorCode) {}

EDbSQLThrowable::EDbSQLThrowable(int32_t errorCode, std::string message, std::string sqlState)
    : Exception(std::move(message)), errorCode_(errorCode), sqlState_(std::move(sqlState)) {}
