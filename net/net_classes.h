#pragma once
// The published properties of the internet client components (the HTTP
// client and the POP3 client), so that form descriptions can make them by
// class name and set their properties. Runs once; call it before reading a
// description that holds one of them.

void RegisterNetClasses();
