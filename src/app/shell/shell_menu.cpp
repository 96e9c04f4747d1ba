// The header bar's right end: the vault badge and the main menu (Ayarlar, Klavye
// kısayolları, Hakkında, Çıkış), as a GNOME application's header bar holds them. The
// settings live in the page; the shortcuts and the about box are the desktop's own
// dialogs.
#include "app/config/identity.h"
#include "app/shell/shell.h"

namespace orvane::shell {

namespace {

// The style sheet loaded in build_window() repeats these two class names; changing one here alone
// leaves the badge without that style.
constexpr const char* kBadgeStyle = "orvane-vault-badge";
constexpr const char* kBadgeOpenStyle = "orvane-vault-badge-open";

// What the page answers to, in the order a user meets it.
constexpr const char* kShortcuts =
    "Enter — mesajı gönder (önizleme açıksa maskeli metni gönder)\n"
    "Shift+Enter — mesajda yeni satır\n"
    "Ctrl+Enter — yapıştırılan yanıtı ekle\n"
    "Esc — açık pencereyi ya da menüyü kapat\n"
    "Yukarı / Aşağı, Home / End — menüde gezin\n"
    "Tab / Shift+Tab — sonraki / önceki denetim\n"
    "Ctrl+, — Ayarlar\n"
    "Ctrl+? — Klavye kısayolları\n"
    "Ctrl+Q — Çıkış";

}  // namespace

// Needs `window_`, and must run before the window is realized, because GTK expects a custom title
// bar to be in place by then.
void Shell::build_header() {
  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(header), std::string(config::kProductName).c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);

  GMenu* menu = g_menu_new();
  // The `app.` prefix makes GTK look the action up on the application; an entry whose action is
  // not found there is shown greyed out.
  g_menu_append(menu, "Ayarlar", "app.settings");
  g_menu_append(menu, "Klavye kısayolları", "app.shortcuts");
  g_menu_append(menu, "Hakkında", "app.about");
  // A section of its own puts a separator above the quit entry. The menu takes its own reference,
  // so ours is dropped after appending.
  GMenu* last = g_menu_new();
  g_menu_append(last, "Çıkış", "app.quit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(last));
  g_object_unref(last);
  GtkWidget* button = gtk_menu_button_new();
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu));
  g_object_unref(menu);
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(button, "Ana menü");
  // The button shows only an icon, so screen readers need this name.
  atk_object_set_name(gtk_widget_get_accessible(button), "Ana menü");
  // Children packed at the end run from the edge inwards: the menu button comes first and stays
  // outermost, with the badge beside it.
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), button);

  // Shown once the page says whether the vault is open.
  vault_badge_ = gtk_label_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(vault_badge_), kBadgeStyle);
  // Keeps gtk_widget_show_all(), here and in build_window(), from showing the badge while it is
  // still empty; only show_vault_badge() shows it.
  gtk_widget_set_no_show_all(vault_badge_, TRUE);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), vault_badge_);

  gtk_widget_show_all(header);
  gtk_window_set_titlebar(window_, header);
}

void Shell::show_vault_badge(bool open, const Reply& reply) {
  // Before build_header() has run there is no label to change, so the caller gets an error.
  if (vault_badge_ == nullptr) return reply(Answer::error("pencere henüz açılmadı"));
  gtk_label_set_text(GTK_LABEL(vault_badge_), open ? "KASA AÇIK" : "KASA KİLİTLİ");
  GtkStyleContext* style = gtk_widget_get_style_context(vault_badge_);
  // The base class stays on in both states. Repeated calls with the same value are harmless: GTK
  // neither adds a class twice nor minds removing an absent one.
  if (open) {
    gtk_style_context_add_class(style, kBadgeOpenStyle);
  } else {
    gtk_style_context_remove_class(style, kBadgeOpenStyle);
  }
  gtk_widget_show(vault_badge_);
  reply(Answer::success(nullptr));
}

// The dialog is shown without a nested loop, so this returns at once and the main loop goes on
// answering the page. Closing it by button or by its window emits `response`, which destroys it.
void Shell::show_shortcuts() {
  GtkWidget* dialog = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_CLOSE,
                                             "Klavye kısayolları");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", kShortcuts);
  gtk_window_set_title(GTK_WINDOW(dialog), "Klavye kısayolları");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void Shell::show_about() {
  // The list is property names and values in pairs, ended by the null pointer. The temporary
  // strings live until the call returns, and GTK copies them into the dialog.
  gtk_show_about_dialog(window_, "program-name", std::string(config::kProductName).c_str(), "version",
                        std::string(config::kVersion).c_str(), "comments",
                        "Avukatlar için yerel öncelikli masaüstü yardımcısı: yazdıklarınızdaki kişisel verileri "
                        "maskeler, kasanızı bu cihazda şifreli tutar.",
                        "title", "Hakkında", nullptr);
}

}  // namespace orvane::shell
