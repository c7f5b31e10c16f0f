/*
 * Passes the owner on; all behaviour comes from the base dataset.
 */
#include "db/components/query.h"

TDbQuery::TDbQuery(TComponent* AOwner) : TDbAbstractDataset(AOwner) {}
