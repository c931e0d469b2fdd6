#include "apps/order-entry/mefra.h"

#include "apps/common/entry_program.h"
#include "apps/order-entry/form.h"
#include "apps/order-entry/picklists.h"
#include "apps/order-entry/screen_def.h"
#include "screen/appform.h"
#include "screen/handlers.h"

namespace qx::order_entry {

namespace fm = qx::forms;
namespace sc = qx::screen;

namespace {

constexpr int kOrdererCtl = 2;     // HD_発注元コード
constexpr int kProductColumn = 1;  // BD_商品コード in its row

}  // namespace

Mefra::Mefra(fm::Session& s, std::filesystem::path f)
    : session(s),
      folder(std::move(f)),
      window_(std::make_unique<fm::Form>(s, std::u16string(kFormName))),
      form(*window_) {
  BuildForm(form);
  // What a file module cannot say in a result code (a damaged record, a file that cannot be
  // opened or written) is shown to the clerk.
  const auto show = [this](const std::u16string& m) { Warn(m); };
  slips.on_report = show;
  orderers.on_report = show;
  products.on_report = show;
  qx::apps::KeepDrawnWhileLocked(session, slips);
  line_ends = std::make_unique<qx::apps::LineEndChecks>(
      form, std::vector{qx::apps::LineEndsOf(slips), qx::apps::LineEndsOf(orderers),
                        qx::apps::LineEndsOf(products)});
  AddFormHooks(*this);
  AddItemRules(*this);
  // A log-out or a kill asks the clerk to end the program first; the slip stays as it is.
  hooks.query_unload = sc::StandardQueryUnload;
  screen = std::make_unique<sc::Screen>(
      OrderEntryDef(), hooks, sc::BindAppForm(form, kHeadControls, kBodyColumns, kTailControls));
  sc::WireForm(*screen);
  sc::WireAppForm(*screen);
  sc::Screen& sc = *screen;
  form.get<fm::CommandButton>(u"CS_発注元コード").on_click = [&sc] {
    sc::OnSlistButton(sc, kOrdererCtl);
  };
  // The product list is for the line the cursor last rested in, else the top shown line.
  form.get<fm::CommandButton>(u"CS_商品コード").on_click = [&sc] {
    sc::OnSlistButton(sc, sc::SlistRowControl(sc, kProductColumn));
  };
}

Mefra::~Mefra() = default;

void Mefra::Show() { form.Show(); }

void Mefra::Warn(std::u16string_view message) const {
  qx::apps::ReportBox(message, screen->def.title);
}

std::u16string Mefra::PathOf(std::u16string_view file) const {
  return qx::apps::PathIn(folder, file);
}

qx::apps::PickList& Mefra::SlipList() {
  if (!slip_list) slip_list = MakeSlipList(*this);
  return *slip_list;
}

qx::apps::PickList& Mefra::OrdererList() {
  if (!orderer_list) orderer_list = MakeOrdererList(*this);
  return *orderer_list;
}

qx::apps::PickList& Mefra::ProductList() {
  if (!product_list) product_list = MakeProductList(*this);
  return *product_list;
}

}  // namespace qx::order_entry
