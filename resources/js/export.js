// The walk of the live document for saving. Evaluating this script defines
// fbExportWalk(handler), which starts a walk and returns it. The walk reports every node
// in document order to `handler`: the attributes of an element before its start, text
// and comment data, and the selection's ends just before the text that holds them.
//
// walk.step(ms) reports nodes for about `ms` milliseconds (a negative `ms`: to the end)
// and returns true once the whole document has been reported; walk.percent() tells how
// far the walk has come. Between two steps the document must not change. Walks are
// independent of each other, so two may run at once, each with its own handler.
//
// A handler with onBatch() gets the reports in batches, a kind letter and its
// argument(s) after another ("a"nchor, "f"ocus, "t"ext, "c"omment, "@" attribute name
// and value, "n"ew element, "e"nd element): one call into the program costs more than
// the walk of many nodes.
(function () {
    window.fbExportWalk = function (handler) {
        var selection = document.getSelection();
        var anchorNode = selection ? selection.anchorNode : null;
        var focusNode = selection ? selection.focusNode : null;
        var anchorOffset = selection ? String(selection.anchorOffset) : "";
        var focusOffset = selection ? String(selection.focusOffset) : "";
        var batched = typeof handler.onBatch === "function";
        var batch = [];
        var node = document;
        var entering = true;
        var done = false;
        var elements = 0;
        var total = -1;

        function send() {
            if (batch.length) {
                handler.onBatch(batch);
                batch = [];
            }
        }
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
            if (batch.length >= 30000)
                send();
        }
        // Reports `node` on the way in; true when it has children to visit.
        function enter() {
            var name = node.nodeName;
            if (name === "#text") {
                if (node === anchorNode)
                    report("a", anchorOffset);
                if (node === focusNode)
                    report("f", focusOffset);
                report("t", node.data);
            } else if (name === "#comment") {
                report("c", node.data);
            } else if (node.nodeType === 1 || node.nodeType === 9) {
                // A document type node would report the name "html" too: only the
                // document and its elements are walked. An element without attributes
                // is not asked for its attribute map, which the engine would then keep.
                if (node.nodeType === 1) {
                    ++elements;
                    if (node.hasAttributes()) {
                        var attributes = node.attributes;
                        for (var i = 0; i < attributes.length; i++)
                            report("@", attributes[i].name, attributes[i].value);
                    }
                }
                report("n", name);
                if (node.firstChild)
                    return true;
                report("e", name);
            }
            return false;
        }
        function step(budget) {
            if (budget >= 0 && total < 0)
                total = document.getElementsByTagName("*").length;
            var start = Date.now();
            var count = 0;
            while (!done) {
                if (entering && enter()) {
                    node = node.firstChild;
                    continue;
                }
                // `node` is complete: on to its next sibling, or close its parent.
                if (node === document) {
                    done = true;
                } else if (node.nextSibling) {
                    node = node.nextSibling;
                    entering = true;
                } else {
                    node = node.parentNode;
                    entering = false;
                    report("e", node.nodeName);
                }
                if (budget >= 0 && ++count % 128 === 0 && Date.now() - start >= budget)
                    break;
            }
            send();
            return done;
        }
        function percent() {
            if (done)
                return 100;
            return total > 0 ? Math.min(99, Math.floor(100 * elements / total)) : 0;
        }
        return { step: step, percent: percent };
    };
})();
