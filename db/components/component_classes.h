#pragma once
// Registers the published properties of the database components with the
// property registry, so that form descriptions can create them by class name
// and form storage can read and write their properties by name. A program
// calls it once before it reads forms; calling it again changes nothing.

void RegisterDbComponentClasses();
