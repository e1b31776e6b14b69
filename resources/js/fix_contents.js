// Keeps the editable content clean as it changes: no inline style, no script or other
// active element, no event handler attribute and no script URL survives in the body.
// A mutation observer collects the changes, so the work is proportional to what changed,
// not to the size of the book. The page calls fbFixContents() after every edit; the
// observer's own callback catches changes made outside the editor.
(function () {
    // An element with that id or name is reachable as a window property too.
    if (typeof window.fbFixContents === "function")
        return true;

    var active = ["script", "iframe", "frame", "frameset", "object", "embed", "applet",
                  "meta", "base", "link"];
    var urls = ["href", "src", "action", "formaction", "xlink:href", "data"];

    function unsafeUrl(value) {
        var text = String(value).replace(/[\u0000-\u0020\u007f]+/g, "").toLowerCase();
        return text.indexOf("javascript:") === 0 || text.indexOf("vbscript:") === 0
            || text.indexOf("data:text/html") === 0;
    }

    function cleanElement(element) {
        var attributes = element.attributes;
        for (var i = attributes.length - 1; i >= 0; --i) {
            var name = attributes[i].name.toLowerCase();
            if (name === "style" || name.substr(0, 2) === "on"
                    || (urls.indexOf(name) >= 0 && unsafeUrl(attributes[i].value)))
                element.removeAttribute(attributes[i].name);
        }
    }

    function isActive(element) {
        return active.indexOf(String(element.localName).toLowerCase()) >= 0;
    }

    function cleanTree(node) {
        if (node.nodeType !== 1)
            return;
        if (isActive(node)) {
            if (node.parentNode)
                node.parentNode.removeChild(node);
            return;
        }
        cleanElement(node);
        var inner = node.querySelectorAll("*");
        for (var i = 0; i < inner.length; ++i) {
            if (isActive(inner[i])) {
                if (inner[i].parentNode)
                    inner[i].parentNode.removeChild(inner[i]);
            } else {
                cleanElement(inner[i]);
            }
        }
    }

    function clean(records) {
        var body = document.body;
        if (!body)
            return;
        for (var i = 0; i < records.length; ++i) {
            var record = records[i];
            if (record.type === "attributes") {
                if (body.contains(record.target))
                    cleanElement(record.target);
                continue;
            }
            var added = record.addedNodes;
            for (var j = 0; j < added.length; ++j) {
                if (added[j] !== body && body.contains(added[j]))
                    cleanTree(added[j]);
            }
        }
    }

    var observer = new MutationObserver(clean);
    observer.observe(document.documentElement, { childList: true, attributes: true, subtree: true });
    window.fbFixContents = function () {
        clean(observer.takeRecords());
        return true;
    };
    // Cleans a subtree that is not in the page yet. Some content acts the moment it is
    // inserted (a frame loads a script address at once), before the observer sees it.
    window.fbCleanTree = cleanTree;
    return true;
})();
