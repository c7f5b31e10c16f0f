/*
 * Streams one document into a CUPS job. The constructor creates the job and opens its document,
 * Write sends the bytes in pieces, and Finish closes the document and leaves the job to the
 * scheduler. open_ says that a document is being streamed, queued_ that nothing is left to undo;
 * Cancel goes by both, and the destructor cancels unless queued_ is set.
 */
#include "platform/report/cups_printers.h"

#include <cups/cups.h>
#include <cups/ipp.h>

#include "platform/report/rp_printer.h"
#include "platform/rtl/code_page.h"

namespace {

// The scheduler's reason for the last failure, with the name of its status
// in parentheses ("... (server-error-not-accepting-jobs)"): the status says
// what went wrong whatever language the reason's text is in.
std::string LastError() {
  const char* name = ippErrorString(cupsLastError());
  std::string reason = Utf8ToCp1250(cupsLastErrorString());
  // Without a status name, or when the text is just that name, the reason stands alone, so the
  // name is not printed twice.
  if (!name || !*name || reason == name) return reason;
  return reason + " (" + name + ")";
}

}  // namespace

TCupsJob::TCupsJob(const std::string& printer, const std::string& title, int copies,
                   const std::string& format)
    : destination_(Cp1250ToUtf8(printer)) {
  cups_option_t* options = nullptr;
  int count = 0;
  count = cupsAddOption("copies", std::to_string(copies < 1 ? 1 : copies).c_str(), count, &options);
  count = cupsAddOption("collate", "true", count, &options);
  jobId_ = cupsCreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), Cp1250ToUtf8(title).c_str(),
                         count, options);
  cupsFreeOptions(count, options);
  if (jobId_ <= 0)
    throw ERpPrintError("Cannot start a print job on \"" + printer + "\": " + LastError());
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination_.c_str(), jobId_,
                        Cp1250ToUtf8(title).c_str(), format.c_str(), 1) != HTTP_STATUS_CONTINUE) {
    // Read before Cancel, whose own CUPS calls can replace the last error. Cancel is called by
    // hand because a throwing constructor gets no destructor run, and the created job would stay
    // behind.
    const std::string reason = LastError();
    Cancel();
    throw ERpPrintError("Cannot send the document to \"" + printer + "\": " + reason);
  }
  open_ = true;
}

TCupsJob::~TCupsJob() {
  if (!queued_) Cancel();
}

void TCupsJob::Write(const void* data, std::size_t size) {
  if (!open_) throw ERpPrintError("The print job is not open");
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, static_cast<const char*>(data), size) !=
      HTTP_STATUS_CONTINUE)
    throw ERpPrintError("Cannot send the document to the printer: " + LastError());
}

void TCupsJob::Finish() {
  if (!open_) throw ERpPrintError("The print job is not open");
  // Cleared first, so that Cancel after a refusal does not finish the document a second time.
  open_ = false;
  const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str());
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const std::string reason = LastError();
    Cancel();
    throw ERpPrintError("The printer refused the job: " + reason);
  }
  queued_ = true;  // the scheduler's now
}

void TCupsJob::Cancel() {
  if (open_) {
    // Ends the request the document was being streamed in.
    open_ = false;
    cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str());
  }
  if (jobId_ > 0 && !queued_) cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), jobId_, 1);
  // Makes a second Cancel, or the destructor after this one, do nothing.
  queued_ = true;
}
