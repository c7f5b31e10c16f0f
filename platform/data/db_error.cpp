/*
 * Builds and throws the dataset model's errors: the formatting function expands its arguments
 * first, then passes the finished text to DatabaseError for the name prefix.
 */
#include "platform/data/db_error.h"

#include "platform/rtl/classes.h"

void DatabaseError(std::string_view message, const TComponent* component) {
  if (component && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + std::string(message));
  throw EDatabaseError(std::string(message));
}

void DatabaseErrorFmt(std::string_view format, std::initializer_list<TVarRec> args,
                      const TComponent* component) {
  DatabaseError(Format(format, args), component);
}
