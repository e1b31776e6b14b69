// Pasting an element copied from the contents tree. The markup is parsed in a document
// of its own, which has no window: nothing in it runs or loads there. It must be the
// markup of exactly one element with nothing else beside it. Without `insert` the
// element's tag name is returned; with it, a copy goes into the page right after
// `anchor`, cleaned by the page's cleaner before it goes in.
// Returns the tag name, or an empty string when the markup is not one element.
function fbPasteElement(anchor, markup, insert) {
    var inert = document.implementation.createHTMLDocument("");
    var box = inert.createElement("div");
    box.innerHTML = String(markup);
    var element = box.firstElementChild;
    if (!element || box.childElementCount !== 1)
        return "";
    for (var node = box.firstChild; node; node = node.nextSibling) {
        if (node !== element && !(node.nodeType === 3 && /^\s*$/.test(node.data)))
            return "";
    }
    if (!insert)
        return element.tagName;
    if (!anchor.parentNode || typeof window.fbCleanTree !== "function")
        return "";
    // Cleaned while it is out of the page: a frame with a script address would run it
    // on insertion, before the page's cleaner could take it out.
    var holder = document.createElement("div");
    holder.appendChild(document.importNode(element, true));
    window.fbCleanTree(holder);
    var copy = holder.firstElementChild;
    if (!copy)
        return "";
    // A copy of an element that is still in the book must not take its ids (and so
    // the targets of its links); a cut element pasted back keeps them.
    var named = [copy].concat([].slice.call(copy.querySelectorAll("[id]")));
    for (var i = 0; i < named.length; ++i) {
        var id = named[i].getAttribute("id");
        if (id !== null && document.getElementById(id))
            named[i].removeAttribute("id");
    }
    anchor.parentNode.insertBefore(copy, anchor.nextSibling);
    if (typeof window.fbFixContents === "function")
        window.fbFixContents();
    return copy.tagName;
}
