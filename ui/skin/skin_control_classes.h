#pragma once
// The published properties of the skinned buttons, check boxes and radio
// buttons, panels, the side channel and the group boxes, so that form
// descriptions can make them by class name. Runs once; the controls'
// constructors and RegisterSkinClasses call it.

void RegisterSkinControlClasses();

// The skinned track bar, scroll bar, data navigator, tool bar and data
// grid; called by
// RegisterSkinControlClasses.
void RegisterSkinBarClasses();

// The skinned edits, combo box, list box, memo and the message and input
// dialogs; called by RegisterSkinControlClasses.
void RegisterSkinEditClasses();
