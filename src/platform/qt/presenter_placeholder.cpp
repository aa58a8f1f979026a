// replaced by the presenter
