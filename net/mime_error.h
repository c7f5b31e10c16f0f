#pragma once
// The failure of the mail library's coding and composing: a uuencoded line
// with a character outside its alphabet ("Oops..."), an attachment without
// a body, a message without a sender address.

#include "platform/rtl/exceptions.h"

MX_DECLARE_EXCEPTION(EMimeError, Exception);
