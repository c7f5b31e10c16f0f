#pragma once
// Registration of the dataset model's published classes (TDataSet,
// TDataSource) with the property registry, so that form descriptions can
// name them. A program calls RegisterDataClasses once before reading forms;
// calling it again does nothing.

void RegisterDataClasses();

// The single classes, for callers that need only one of them.
void RegisterDataSetClass();
void RegisterDataSourceClass();
