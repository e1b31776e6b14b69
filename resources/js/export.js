// Walks the live document in document order and reports every node to the object
// exposed as `handler`: the attributes of an element before its start, text and
// comment data, and the selection's ends just before the text that holds them.
(function () {
    var selection = document.getSelection();
    var anchorNode = selection ? selection.anchorNode : null;
    var focusNode = selection ? selection.focusNode : null;
    function visit(node) {
        var name = node.nodeName;
        if (name === "#text") {
            if (node === anchorNode)
                handler.onAnchor(selection.anchorOffset);
            if (node === focusNode)
                handler.onFocus(selection.focusOffset);
            handler.onTxt(node.data);
        } else if (name === "#comment") {
            handler.onCom(node.data);
        } else if (node.nodeType === 1 || node.nodeType === 9) {
            // A document type node would report the name "html" too: only the
            // document and its elements are walked.
            if (node.nodeType === 1) {
                var attributes = node.attributes;
                for (var i = 0; i < attributes.length; i++)
                    handler.onAttr(attributes[i].name, attributes[i].value);
            }
            handler.onNew(name);
            for (var child = node.firstChild; child; child = child.nextSibling)
                visit(child);
            handler.onEnd(name);
        }
    }
    visit(document);
})();
