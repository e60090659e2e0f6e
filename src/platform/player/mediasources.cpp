/*
 * Registers a GStreamer source element whose only job is to fail, and puts it in front for each
 * collected scheme that is not http or https. holdToWeb starts GStreamer, gathers the schemes into
 * refusedSchemes, then registers the element, in that order, because registration reads the list
 * through refusedUriProtocols. When a pipeline later asks for such an address, refusedSetUri
 * stores it and refusedStart posts the error. The list is a global written once, so the interface
 * callbacks can reach it without an instance.
 */
#include "mediasources.h"

#include "core/diag/zvlog.h"

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

namespace {

bool isWebScheme(const char *scheme)
{
    return g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
}

// Every scheme some installed source element reads, but http and https; kept for the process (the
// element's class hands it out).
gchar **refusedSchemes = nullptr;

// Builds a null-terminated list without duplicates, compared without regard to case: two factories
// that both offer "file" give one entry, and the fixed list below then finds "file" known and
// skips it.
gchar **collectRefusedSchemes()
{
    GPtrArray *schemes = g_ptr_array_new();
    // With GST_RANK_NONE as the minimum, no factory is left out, even those autoplugging would
    // pass over.
    GList *factories = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ANY, GST_RANK_NONE);
    for (GList *item = factories; item; item = item->next) {
        auto *factory = GST_ELEMENT_FACTORY(item->data);
        if (gst_element_factory_get_uri_type(factory) != GST_URI_SRC)
            continue;
        const gchar *const *protocols = gst_element_factory_get_uri_protocols(factory);
        for (; protocols && *protocols; ++protocols) {
            if (isWebScheme(*protocols))
                continue;
            bool known = false;
            for (guint i = 0; i < schemes->len && !known; ++i)
                known = g_ascii_strcasecmp(static_cast<const char *>(g_ptr_array_index(schemes, i)), *protocols) == 0;
            if (!known)
                g_ptr_array_add(schemes, g_strdup(*protocols));
        }
    }
    gst_plugin_feature_list_free(factories);
    // Schemes no element reads today but that one installed later may.
    for (const char *always : {"file", "fd", "data", "appsrc", "v4l2", "pipewire", "dvb", "smb", "sftp", "ftp"}) {
        bool known = false;
        for (guint i = 0; i < schemes->len && !known; ++i)
            known = g_ascii_strcasecmp(static_cast<const char *>(g_ptr_array_index(schemes, i)), always) == 0;
        if (!known)
            g_ptr_array_add(schemes, g_strdup(always));
    }
    // The terminator makes the array a C string vector; freeing with FALSE then keeps the data and
    // hands it over.
    g_ptr_array_add(schemes, nullptr);
    return reinterpret_cast<gchar **>(g_ptr_array_free(schemes, FALSE));
}

// The element that takes every refused scheme: it accepts the address (so no other element is tried)
// and fails to start, which the pipeline reports as a read error.
struct RefusedSource
{
    // Must stay the first member: GObject casts between the instance and its parent type by
    // address.
    GstBaseSrc parent;
    // An owned copy; null until an address is set, since GObject zero-fills new instances.
    gchar *uri;
};
struct RefusedSourceClass
{
    GstBaseSrcClass parent;
};

GType refusedSourceType();

RefusedSource *asRefused(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, refusedSourceType(), RefusedSource);
}

GstURIType refusedUriType(GType) { return GST_URI_SRC; }

const gchar *const *refusedUriProtocols(GType) { return refusedSchemes; }

// Hands out a copy for the caller to free; g_strdup turns a null uri into null.
gchar *refusedGetUri(GstURIHandler *handler) { return g_strdup(asRefused(handler)->uri); }

gboolean refusedSetUri(GstURIHandler *handler, const gchar *uri, GError **)
{
    RefusedSource *self = asRefused(handler);
    g_free(self->uri);
    self->uri = g_strdup(uri);
    return TRUE;
}

void refusedUriHandlerInit(gpointer iface, gpointer)
{
    auto *handler = static_cast<GstURIHandlerInterface *>(iface);
    handler->get_type = refusedUriType;
    handler->get_protocols = refusedUriProtocols;
    handler->get_uri = refusedGetUri;
    handler->set_uri = refusedSetUri;
}

gboolean refusedStart(GstBaseSrc *source)
{
    RefusedSource *self = asRefused(source);
    qCWarning(lcPlayer) << "refused a media address that is not a web address";
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Only web addresses are played."),
                      ("refused %s", self->uri ? self->uri : "(none)"));
    // FALSE makes the base class abandon the start; the error posted above puts the reason on the
    // bus.
    return FALSE;
}

void refusedFinalize(GObject *object)
{
    // Our own string goes first; chaining up then lets GstBaseSrc and its parents release theirs.
    g_free(asRefused(object)->uri);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

GstStaticPadTemplate refusedPad = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

void refusedClassInit(gpointer klass, gpointer)
{
    G_OBJECT_CLASS(klass)->finalize = refusedFinalize;
    GST_BASE_SRC_CLASS(klass)->start = refusedStart;
    auto *element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &refusedPad);
    gst_element_class_set_static_metadata(element, "Refused source", "Source", "Reads nothing: only web addresses are played",
                                          "Zelvane");
}

GType refusedSourceType()
{
    // A type name can be registered only once per process, so the static keeps the first result.
    static const GType type = [] {
        const GTypeInfo info{sizeof(RefusedSourceClass), nullptr, nullptr, refusedClassInit, nullptr, nullptr,
                             sizeof(RefusedSource), 0, nullptr, nullptr};
        const GType made = g_type_register_static(GST_TYPE_BASE_SRC, "ZvRefusedSource", &info, GTypeFlags(0));
        const GInterfaceInfo uriHandler{refusedUriHandlerInit, nullptr, nullptr};
        g_type_add_interface_static(made, GST_TYPE_URI_HANDLER, &uriHandler);
        return made;
    }();
    return type;
}

} // namespace

bool MediaSources::holdToWeb()
{
    // The outcome is kept either way: a failed first try is not repeated, and later calls return
    // false too.
    static const bool held = [] {
        // Idempotent: the media backend's own start later is the same call.
        if (!gst_init_check(nullptr, nullptr, nullptr)) {
            qCWarning(lcPlayer) << "GStreamer did not start; no player will play";
            return false;
        }
        refusedSchemes = collectRefusedSchemes();
        // Above every rank an element can have: the first element tried for a refused scheme is this one.
        if (!gst_element_register(nullptr, "zvrefusedsrc", G_MAXINT, refusedSourceType())) {
            qCWarning(lcPlayer) << "could not hold the player's sources to web addresses; no player will play";
            return false;
        }
        return true;
    }();
    return held;
}
