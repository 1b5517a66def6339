/*
 * Builds alerts, runs them as sheets and routes the answer to the caller's handlers; two dark-mode
 * checks and a left-packing flow layout stand beside them. Texts and buttons are set before the
 * sheet begins, and the answer arrives later through a closure that owns what it needs. Buttons
 * are told apart by the order in which they were added, so that order and the response checks must
 * change together.
 */
#include "tolvane_macos/views/AlertTolvane.hpp"

#include <cstdio>
#include <iostream>

#include "platform/appkit/NSTextField.hpp"

namespace tzmac {

using namespace plat;

// An absent style or informative text leaves the alert's own default in place.
NSAlertRef alertWithTitle(const std::string& title, std::optional<NSAlertStyle> style,
                          const std::optional<std::string>& informativeText,
                          const std::vector<std::string>& buttons) {
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText(title);
    if (style) {
        alert->setAlertStyle(*style);
    }
    if (informativeText) {
        alert->setInformativeText(*informativeText);
    }
    for (const auto& b : buttons) {
        alert->addButton(b);
    }
    return alert;
}

NSAlertRef alertWithTitle(const std::string& title, const std::string& informativeText) {
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText(title);
    alert->setInformativeText(informativeText);
    return alert;
}

NSAlertRef alertWithErrorText(const std::string& errorText) {
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText("Error");
    alert->setInformativeText(errorText);
    alert->setAlertStyle(NSAlertStyle::warning);
    return alert;
}

void beginSheetModalForWindowOnFirstButton(const NSAlertRef& alert,
                                           const std::shared_ptr<NSWindow>& window,
                                           std::function<void()> completionHandler) {
    // The handler may be empty; calling an empty std::function would throw, hence the second test.
    alert->beginSheetModal(window, [handler = std::move(completionHandler)](NSModalResponse r) {
        if (r == NSAlertResponse::firstButtonReturn && handler) {
            handler();
        }
    });
}

namespace {
// Both showAsSheet overloads return early on null, so without a main window neither onOK nor
// onCancel runs.
std::shared_ptr<NSWindow> mainWindowOrReport(const std::string& message) {
    auto window = NSApplication::shared()->mainWindow();
    if (!window) {
        std::cout << "Error: NoWindow: " << message << std::endl;
    }
    return window;
}
} // namespace

void showAsSheet(const std::string& message) {
    auto window = mainWindowOrReport(message);
    if (!window) {
        return;
    }
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText(message);
    alert->beginSheetModal(window, nullptr);
}

void showAsSheet(const std::string& message, std::function<void()> onCancel,
                 std::function<void()> onOK) {
    auto window = mainWindowOrReport(message);
    if (!window) {
        return;
    }
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText(message);
    // OK goes first, so it yields firstButtonReturn; every other response ends in onCancel.
    alert->addButton("OK");
    alert->addButton("Cancel");
    alert->beginSheetModal(
        window, [onCancel = std::move(onCancel), onOK = std::move(onOK)](NSModalResponse r) {
            if (r == NSAlertResponse::firstButtonReturn) {
                if (onOK) {
                    onOK();
                }
            } else if (onCancel) {
                onCancel();
            }
        });
}

void requestString(const std::shared_ptr<NSWindow>& in, const std::optional<std::string>& title,
                   const std::optional<std::string>& informativeText,
                   const std::optional<std::string>& okButtonText,
                   const std::optional<std::string>& cancelButtonText,
                   const std::optional<std::string>& placeholderString,
                   const std::optional<std::string>& stringValue, std::function<void()> onCancel,
                   std::function<void(const std::string&)> onCompletion) {
    auto alert = std::make_shared<NSAlert>();
    if (title) {
        alert->setMessageText(*title);
    }
    if (informativeText) {
        alert->setInformativeText(*informativeText);
    }
    alert->addButton(okButtonText.value_or("OK"));
    alert->addButton(cancelButtonText.value_or("Cancel"));
    auto field = std::make_shared<NSTextField>(CGRect(0, 0, 300, 50));
    // A throwaway text gives sizeToFit something to measure, so the field gets the height of one
    // line; the width is then put back to 300. A fitted size of 70 by 21 would become 300 by 21.
    // The real value is set afterwards, so it has no influence on the height.
    field->setStringValue("SizingText");
    field->sizeToFit();
    const CGRect fitted = field->frame();
    field->setFrame(CGRect(fitted.origin.x, fitted.origin.y, 300, fitted.size.height));
    field->setPlaceholderString(placeholderString.value_or(""));
    field->setStringValue(stringValue.value_or(""));
    alert->setAccessoryView(field);
    // Capturing the field keeps it alive until the sheet ends, when its text is read.
    alert->beginSheetModal(in, [field, onCancel = std::move(onCancel),
                                onCompletion = std::move(onCompletion)](NSModalResponse r) {
        if (r == NSAlertResponse::firstButtonReturn) {
            if (onCompletion) {
                onCompletion(field->stringValue());
            }
        } else if (onCancel) {
            onCancel();
        }
    });
}

bool isDarkMode(const NSAppearance& appearance) {
    // Offering both names lets an appearance that is neither of them still be matched to the
    // nearer one.
    return appearance.bestMatch({NSAppearance::darkAqua, NSAppearance::aqua}) ==
           NSAppearance::darkAqua;
}

bool isDarkMode(const NSApplication& application) {
    auto appearance = application.effectiveAppearance();
    // No effective appearance counts as not dark.
    return appearance && isDarkMode(*appearance);
}

// Keeps the y positions of the base layout and rewrites x alone; a change of y starts a new row.
// With a left inset of 10, spacing of 5 and widths 40 and 60, two items in one row start at 10 and
// 55, and the next row starts at 10 again.
std::vector<NSCollectionViewLayoutAttributesRef>
NSCollectionViewFlowLayoutLeft::layoutAttributesForElements(const CGRect& rect) const {
    auto attributes = NSCollectionViewFlowLayout::layoutAttributesForElements(rect);
    if (attributes.empty()) {
        return attributes;
    }
    CGFloat left = sectionInset().left;
    CGFloat row = attributes.front()->frame().origin.y;
    for (const auto& a : attributes) {
        CGRect frame = a->frame();
        if (frame.origin.y != row) {
            left = sectionInset().left;
            row = frame.origin.y;
        }
        frame.origin.x = left;
        a->setFrame(frame);
        left += frame.size.width + minimumInteritemSpacing();
    }
    return attributes;
}

} // namespace tzmac
