// Gorvina's windows and its one run: the full-screen backdrop frmSetup1, whose load asks the three
// questions, tests the install folder for writing, shows the progress window frmCopy while the
// removal core works, and ends the program with its closing box.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/forms/forms.h"
#include "removal/removal.h"
#include "removal/support.h"
#include "removal/texts.h"

namespace qx::removal {

// Picture-store names of the generated tiles and logos.
inline constexpr ustring_view kZornikaWallPicture = u"GORVINA_ZORNIKA_WALL";
inline constexpr ustring_view kQuellorWallPicture = u"GORVINA_QUELLOR_WALL";
inline constexpr ustring_view kLogoMainPicture = u"GORVINA_LOGO_MAIN";
inline constexpr ustring_view kLogoSecondPicture = u"GORVINA_LOGO_SECOND";

// Puts the tiles and logos in the session's picture store (XPM made here: the product ships none).
void AddRemovalPictures(forms::PictureStore& store);

// The install folder the command line names: its first argument, byte for byte (a folder
// "inst\xFF" stays itself; empty: none).
std::string InstallFolderArgument(const forms::AppInfo& app);

class RemovalFlow {
 public:
  // `argument`: the install folder as the command line named it (empty: none).
  RemovalFlow(forms::Session& s, std::string argument);
  RemovalFlow(const RemovalFlow&) = delete;
  RemovalFlow& operator=(const RemovalFlow&) = delete;

  // Loads the backdrop: its load is the whole run, and it ends the program.
  void Start();

  forms::Form& backdrop() const { return *setup_; }
  forms::Form& progress() const { return *copy_; }
  // The removal as it went (null before it started).
  const Remover* remover() const { return remover_.get(); }

 private:
  void BuildBackdrop();
  void BuildProgress();
  void Run();
  void ShowBackdrop();
  void Remove();
  void QuitRemoval(forms::Form& from);
  int Ask(const Box& box);
  void SetPointer(int code);

  forms::Session& s_;
  std::string argument_;
  forms::Form* setup_ = nullptr;
  forms::Form* copy_ = nullptr;
  std::optional<InstallFolder> folder_;
  ustring product_name_, title_;
  std::unique_ptr<Remover> remover_;
  PointerCounter pointer_;
};

}  // namespace qx::removal
