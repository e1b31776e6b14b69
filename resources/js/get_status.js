// The element path at the caret: "/TAG" for every element from the outermost one below
// the body down to the caret's parent; a DIV shows its class instead of its tag.
(function () {
    var node = document.getSelection().baseNode;
    if (!node)
        return "";
    var path = "";
    for (var e = node.parentNode; e && e.tagName && e.tagName !== "BODY"; e = e.parentNode)
        path = "/" + (e.tagName === "DIV" ? (e.getAttribute("class") || "") : e.tagName) + path;
    return path;
})();
