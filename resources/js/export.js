// Walks the live document in document order and reports every node to the object
// exposed as `handler`: the attributes of an element before its start, text and
// comment data, and the selection's ends just before the text that holds them.
// A handler with onBatch() gets the reports in batches, a kind letter and its
// argument(s) after another ("a"nchor, "f"ocus, "t"ext, "c"omment, "@" attribute
// name and value, "n"ew element, "e"nd element): one call into the program costs
// more than the walk of many nodes.
(function () {
    var selection = document.getSelection();
    var anchorNode = selection ? selection.anchorNode : null;
    var focusNode = selection ? selection.focusNode : null;
    var batched = typeof handler.onBatch === "function";
    var batch = [];
    function report(kind, first, second) {
        if (!batched) {
            switch (kind) {
            case "a": handler.onAnchor(first); break;
            case "f": handler.onFocus(first); break;
            case "t": handler.onTxt(first); break;
            case "c": handler.onCom(first); break;
            case "@": handler.onAttr(first, second); break;
            case "n": handler.onNew(first); break;
            case "e": handler.onEnd(first); break;
            }
            return;
        }
        batch.push(kind, first);
        if (kind === "@")
            batch.push(second);
        if (batch.length >= 30000) {
            handler.onBatch(batch);
            batch = [];
        }
    }
    function visit(node) {
        var name = node.nodeName;
        if (name === "#text") {
            if (node === anchorNode)
                report("a", String(selection.anchorOffset));
            if (node === focusNode)
                report("f", String(selection.focusOffset));
            report("t", node.data);
        } else if (name === "#comment") {
            report("c", node.data);
        } else if (node.nodeType === 1 || node.nodeType === 9) {
            // A document type node would report the name "html" too: only the
            // document and its elements are walked.
            if (node.nodeType === 1) {
                var attributes = node.attributes;
                for (var i = 0; i < attributes.length; i++)
                    report("@", attributes[i].name, attributes[i].value);
            }
            report("n", name);
            for (var child = node.firstChild; child; child = child.nextSibling)
                visit(child);
            report("e", name);
        }
    }
    visit(document);
    if (batched && batch.length)
        handler.onBatch(batch);
})();
