#pragma once
// The published properties of the control set's components, so that form
// descriptions can make them by class name and set their properties by
// name. The registration runs once; the components' constructors call it,
// and a reader of form descriptions calls it before reading.

void RegisterVcClasses();
