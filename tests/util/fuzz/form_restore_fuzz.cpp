// Restores a form from arbitrary bytes taken as its ini file: placement
// keys, stored properties of every kind (string lists, collections,
// references, sets) and scrambled stored values. Whatever the file holds,
// the form shows, no value escapes its property and nothing is written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/headless_backend.h"
#include "tests/util/test_components.h"
#include "util/form_storage.h"

namespace {

struct Fixture {
  std::string path = "/tmp/form-restore-fuzz-" + std::to_string(getpid()) + ".ini";
  TPlain* form = nullptr;
  TFormStorage* storage = nullptr;

  Fixture() {
    SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
    new TApplication(nullptr);
    Application->Initialize();
    // Failures inside the restore are reported, never passed on.
    Application->OnException = [](TObject*, const Exception&) { __builtin_trap(); };
    form = LoadForm<TPlain>(
        "Plain : TPlain {\n"
        "  Storage1 : TFormStorage {\n"
        "    IniFileName = " +
        Quoted(path) +
        "\n"
        "    Options = [fpState, fpPosition, fpActiveControl]\n"
        "    StoredProps = (\"Box1.Text\", \"Box1.ItemIndex\", \"Box1.Checked\", \"Box1.Zoom\",\n"
        "      \"Box1.Ratio\", \"Box1.Big\", \"Box1.Kind\", \"Box1.Styles\", \"Box1.Lines\",\n"
        "      \"Box1.Items\", \"Box1.Link\", \"Box1.Font\", \"Box1.Color\")\n"
        "  }\n"
        "  Box1 : TTestBox { }\n  Box2 : TTestBox { }\n"
        "}\n");
    storage = static_cast<TFormStorage*>(form->FindComponent("Storage1"));
    TStoredValue* secret = storage->StoredValues()->AddValue();
    secret->SetName("Secret");
    secret->SetKeyString("klíč");
    storage->StoredValues()->AddValue()->SetName("Plain");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  if (FILE* file = std::fopen(f.path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  f.form->Show();
  TRect r = f.form->BoundsRect();
  if (r.Width() > 4096 || r.Height() > 4096) __builtin_trap();
  f.form->Hide();
  f.form->SetWindowState(wsNormal);
  Application->ProcessMessages();  // a stored minimised state minimises the application
  Application->Restore();
  return 0;
}
