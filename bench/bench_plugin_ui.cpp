// The plugin UI's idle call: with nothing changed it only looks at the X queue; with the
// DSP's step moved it repaints what the step lit. Needs an X display (DISPLAY); without one
// it says so and measures nothing.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
// After the LV2 headers: Xlib defines Bool and Status as macros.
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "plugin/PluginUris.h"

namespace {

// Gives out LV2 URIDs from the order in which URIs are first seen: the first gets 1, the second 2,
// and a repeat of the first finds index 0 and gets 1 again. Zero is never handed out, since LV2
// keeps it for a failed mapping. The map's handle is this object's own address, so a copied or
// moved Urids would still write to the old one.
struct Urids {
    std::vector<std::string> uris;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                         auto& self = *static_cast<Urids*>(h);
                         for (std::size_t i = 0; i < self.uris.size(); ++i) {
                             if (self.uris[i] == uri) return static_cast<LV2_URID>(i + 1);
                         }
                         self.uris.emplace_back(uri);
                         return static_cast<LV2_URID>(self.uris.size());
                     }};
};

// Takes the UI's port writes and drops them, as no plugin runs behind it here.
void Ignore(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

struct OpenUi {
    Display* display = nullptr;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle ui = nullptr;
    // Outlives the UI: members are destroyed after the destructor's body, which has already called
    // cleanup.
    Urids urids;

    // On false, whatever was already opened stays in the fields for the destructor to release.
    bool Open() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) return false;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0);
        XMapWindow(display, parent);
        // Waits until the server has handled the create and map requests, so the parent exists
        // before its ID goes to the UI.
        XSync(display, False);
        library = dlopen(PERCUSSOMATIC_UI_OBJECT, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        descriptor = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"))(0);
        idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        const LV2_Feature map{LV2_URID__map, &urids.map};
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature* features[] = {&map, &parentFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        ui = descriptor->instantiate(descriptor, quillmark::plugin::kPluginUri, "", Ignore, nullptr, &widget, features);
        // The first idle call runs here, which keeps its work out of the timed loops.
        if (ui != nullptr) idle->idle(ui);
        return ui != nullptr;
    }
    // Order matters: cleanup is code inside the library, so it must run before dlclose, and the
    // parent window lasts until the display closes.
    ~OpenUi() {
        if (ui != nullptr) descriptor->cleanup(ui);
        if (library != nullptr) dlclose(library);
        if (display != nullptr) XCloseDisplay(display);
    }

    // The DSP's panel with the run on and the step at `step`, as a host hands it over.
    void TellStep(int step) {
        // Atoms need 64-bit alignment, which a plain byte array would not promise.
        alignas(8) uint8_t buffer[512];
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &urids.map);
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
        const auto m = [this](const char* uri) { return urids.map.map(&urids, uri); };
        LV2_Atom_Forge_Frame frame;
        // With a fixed buffer the forge's reference is the atom's address in it, so this header's
        // size grows as the keys below are written.
        auto* atom = reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&forge, &frame, 0, m(quillmark::plugin::kPanelUri)));
        // The last line has bits 0, 4, 8 and 12 set; the other five are empty.
        const int32_t lines[6] = {0, 0, 0, 0, 0, 0x1111};
        lv2_atom_forge_key(&forge, m(quillmark::plugin::kLinesUri));
        lv2_atom_forge_vector(&forge, sizeof(int32_t), m(LV2_ATOM__Int), 6, lines);
        lv2_atom_forge_key(&forge, m(quillmark::plugin::kSwitchesUri));
        lv2_atom_forge_int(&forge, 1 << 11);
        lv2_atom_forge_key(&forge, m(quillmark::plugin::kStepUri));
        lv2_atom_forge_int(&forge, step);
        lv2_atom_forge_key(&forge, m(quillmark::plugin::kRunningUri));
        lv2_atom_forge_bool(&forge, true);
        lv2_atom_forge_key(&forge, m(quillmark::plugin::kHostTempoUri));
        lv2_atom_forge_float(&forge, 120.0f);
        lv2_atom_forge_pop(&forge, &frame);
        // The total size counts the atom's header as well as its body. The buffer lives only until
        // this function returns.
        descriptor->port_event(ui, quillmark::plugin::kNotifyPort, lv2_atom_total_size(atom), m(LV2_ATOM__eventTransfer), atom);
    }
};

void BM_UiIdleNothingChanged(benchmark::State& state) {
    OpenUi open;
    if (!open.Open()) {
        state.SkipWithError("no X display or no UI");
        return;
    }
    for (auto _ : state) open.idle->idle(open.ui);
}
BENCHMARK(BM_UiIdleNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_UiIdleStepMoved(benchmark::State& state) {
    OpenUi open;
    if (!open.Open()) {
        state.SkipWithError("no X display or no UI");
        return;
    }
    int step = 0;
    // The step runs 0 to 15 and wraps, so each message differs from the one before. Building and
    // delivering the message is timed along with the idle call.
    for (auto _ : state) {
        open.TellStep(step);
        step = (step + 1) % 16;
        open.idle->idle(open.ui);
    }
}
BENCHMARK(BM_UiIdleStepMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
