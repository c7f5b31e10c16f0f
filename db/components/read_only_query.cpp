/*
 * Passes the owner on; all behaviour comes from the read-only base.
 */
#include "db/components/read_only_query.h"

TDbReadOnlyQuery::TDbReadOnlyQuery(TComponent* AOwner) : TDbAbstractRODataset(AOwner) {}
