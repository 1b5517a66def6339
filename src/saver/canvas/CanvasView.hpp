#pragma once
// The base of every saver's canvas: the view a description builds and the screen-saver view
// installs as its only subview. It holds the saver code and the emoji managers, the pause
// state, the information label in the lower right corner (rendering figures, version, the
// notice of a newer version) and the two keys every canvas understands; the cv_ hooks are what
// the saver canvases override.
//
// Canvases are made with CanvasView::make<T>(...), which runs the part of the initialisation
// that needs the view to be owned (adding the subviews, asking for the update check) after the
// constructors. Everything runs on the main thread.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emojis/sources/EmojiManagers.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Coding.hpp"
#include "saver/canvas/CanvasKey.hpp"
#include "saver/canvas/CanvasViewDelegate.hpp"
#include "saver/canvas/CanvasViewType.hpp"
#include "tolvane/system/TzAtomic.hpp"

namespace floxwyn {

// The logger of the canvases.
const plat::Logger& canvasLogger();

class CanvasView : public plat::NSView {
public:
    // Receives the image, or nullptr when there is none.
    using ScreenshotCompletion = std::function<void(plat::CGImageRef)>;

    // The designated initialiser; subclasses pass their arguments on. Use make<T>() to build.
    CanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
               emojis::EmojiManagers emojiManagers, std::shared_ptr<plat::NSView> animationView);
    // Canvases are only made with the designated initialiser: these stop the program.
    explicit CanvasView(const plat::CGRect& frame);
    explicit CanvasView(plat::Decoder& coder);
    ~CanvasView() override;

    template <class T, class... Args>
    requires std::derived_from<T, CanvasView>
    static std::shared_ptr<T> make(Args&&... args) {
        auto canvas = std::make_shared<T>(std::forward<Args>(args)...);
        canvas->finishInitialisation();
        return canvas;
    }

    // Opaque black, the background of the saver canvases' scenes and drawables.
    const plat::NSColorRef wombrelSaverBackgroundColor;
    const std::string saverCode;
    const emojis::EmojiManagers emojiManagers;
    const CanvasViewType canvasViewType;
    // Milliseconds per tick of the absolute clock. Our clock counts nanoseconds (timebase 1/1),
    // so a tick is 1e-6 milliseconds.
    const double mach_factor;

    // A trace line at default level: the tag padded to 15 characters, the canvas's identity
    // marks and the message.
    virtual void _sslog(std::string_view tag, std::string_view message) const;

    // Held weakly: a delegate outlives nothing it is told about.
    virtual std::shared_ptr<CanvasViewDelegate> delegate() const { return delegate_.lock(); }
    virtual void setDelegate(const std::shared_ptr<CanvasViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    virtual const std::shared_ptr<plat::NSTextField>& infoLabel() const { return infoLabel_; }
    virtual void setInfoLabel(std::shared_ptr<plat::NSTextField> label) {
        infoLabel_ = std::move(label);
    }

    virtual bool flag_drawRenderingData() const { return flag_drawRenderingData_; }
    virtual void setFlag_drawRenderingData(bool on) { flag_drawRenderingData_ = on; }
    virtual bool flag_drawVersionInfo() const { return flag_drawVersionInfo_; }
    virtual void setFlag_drawVersionInfo(bool on) { flag_drawVersionInfo_ = on; }

    virtual tz::TzAtomic<bool>& flag2_isRunning() { return flag2_isRunning_; }
    virtual const tz::TzAtomic<bool>& flag2_isRunning() const { return flag2_isRunning_; }
    virtual bool isRunning() const { return flag2_isRunning_.get(); }

    // Idempotent: the state is tested and changed under the box's guard, and the hook is called
    // after the guard is let go, only on a real change (a hook may read isRunning).
    virtual void pauseMe();
    virtual void unpauseMe();

    virtual void cv_pauseCanvasAnimation() {}
    virtual void cv_unpauseCanvasAnimation() {}
    // "d" and "i" toggle the two drawing flags through their accessors and are used.
    virtual bool cv_canvasKeyPressed(CanvasKey key);
    // The base has no image and says so at once.
    virtual void cv_cgImageForScreenshot(ScreenshotCompletion onCompletion);
    virtual std::vector<std::string> cv_getInfoLabelStrings() const { return {}; }

    // Rebuilds the label from the flags, the canvas's own lines, the extra lines and the
    // update notice; time is the seconds since the canvas's frame loop started.
    virtual void triggerInfoLabelUpdate(
        double time,
        const std::optional<std::vector<std::string>>& infoLabelStrings = std::nullopt);

    virtual bool flag_isUpdateCheckEnabled() const { return flag_isUpdateCheckEnabled_; }
    virtual void setFlag_isUpdateCheckEnabled(bool on) { flag_isUpdateCheckEnabled_ = on; }

    // The notice of a newer version: only on a regular canvas, with the check enabled, during
    // the first ten seconds.
    virtual std::optional<std::string> getUpdateInfoText(double time) const;

    bool isOpaque() const override { return true; }
    bool wantsDefaultClipping() const { return false; }
    bool mouseDownCanMoveWindow() const { return true; }

    void setFrameSize(const plat::CGSize& size) override;

    // The view that shows the saver's animation, the first subview.
    const std::shared_ptr<plat::NSView>& animationView() const { return animationView_; }

protected:
    // The last step of building, once the canvas is owned and its subviews are in place: what
    // subclasses do after their base is initialised and that needs the whole object (virtual
    // calls, a shared pointer to it). An override calls its base's first.
    virtual void didFinishConstruction() {}

    // The stored flags, for canvases that change them without the accessors.
    bool flag_drawRenderingData_ = false;
    bool flag_drawVersionInfo_ = false;

private:
    void finishInitialisation();

    std::weak_ptr<CanvasViewDelegate> delegate_;
    std::shared_ptr<plat::NSTextField> infoLabel_;
    tz::TzAtomic<bool> flag2_isRunning_{false};
    bool flag_isUpdateCheckEnabled_ = true;
    std::shared_ptr<plat::NSView> animationView_;
};

using CanvasViewRef = std::shared_ptr<CanvasView>;

} // namespace floxwyn
