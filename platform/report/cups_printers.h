#pragma once
// Print jobs on the installed printers (platform/os/printers.h): the CUPS
// destinations of the server the CUPS client library talks to.

#include <cstddef>
#include <string>

// One print job being sent: made on a destination with a title and a
// number of collated copies; the document's bytes are written in pieces
// and Finish queues it. A job that is not finished is cancelled when the
// object goes, so nothing of it stays in the queue. Failures raise
// ERpPrintError with the scheduler's reason.
class TCupsJob {
 public:
  // `printer` is a name from InstalledPrinters(); `format` a MIME type
  // ("application/pdf").
  TCupsJob(const std::string& printer, const std::string& title, int copies,
           const std::string& format);
  ~TCupsJob();
  TCupsJob(const TCupsJob&) = delete;
  TCupsJob& operator=(const TCupsJob&) = delete;

  int JobId() const { return jobId_; }
  void Write(const void* data, std::size_t size);
  void Finish();
  // Cancels the job and removes what was sent.
  void Cancel();

 private:
  std::string destination_;  // UTF-8
  int jobId_ = 0;
  bool open_ = false;
  bool queued_ = false;  // finished or cancelled: nothing more to undo
};
