#pragma once
// The published properties of the standard controls, menus and dialogs, so
// that form descriptions can make them by class name. Called once by
// RegisterGuiClasses.

void RegisterStdControlClasses();
