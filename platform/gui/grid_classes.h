#pragma once
// The published properties of the grid classes (TDBGrid and its columns),
// so that form descriptions can make a data grid by class name and set its
// properties and columns by name. Call once before reading a description
// with a grid (a grid's constructor calls it too); it registers the window
// system's classes and the dataset model's first.

void RegisterGridClasses();
