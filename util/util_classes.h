#pragma once
// The published properties of the utility components (window hook, form
// placement, form storage and its stored values), so that form
// descriptions can make them by class name and form storage can reach
// their properties. Runs once; call it before reading a description that
// holds one of them.

void RegisterUtilClasses();
